/*
 * Pins down how DOORFILE.QH is read and written, and how the line reader treats real numbers and
 * lines. The parser tests feed literal bytes to ParseDoorFile and compare the whole struct, or the
 * error code and sentence. The format tests check the exact bytes written, then send a struct
 * through both directions. Field order matters throughout: the struct's initialisers stand in the
 * same order as the file's seven lines.
 */
#include "base/doorfile.h"

#include <gtest/gtest.h>

#include <string>

namespace cts {
namespace {

TEST(DoorFileParse, SevenLinesAsTheConverterWritesThem) {
  Result<DoorFile> r = ParseDoorFile("John Smith\r\n1\r\n1\r\n24\r\n19200\r\n2\r\n45\r\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (DoorFile{"John Smith", 1, 1, 24, 19200, 2, 45}));
}

TEST(DoorFileParse, NumberRules) {
  struct Case {
    const char* what;
    std::string bytes;
    DoorFile expected;
  };
  // An empty line where a number is due does not count as 0: in "A", "", "1" the 1 still becomes
  // the first number. Only the end of the file gives zeros. The Ctrl-Z literal is split in two
  // because a hex escape would take the digits of 2400 into itself.
  const Case cases[] = {
      {"batch ECHO lines leave a trailing blank; the name keeps its blanks",
       "SMITH  \r\n1 \r\n-1 \r\n25 \r\n2400 \r\n1 \r\n30 \r\n", {"SMITH  ", 1, -1, 25, 2400, 1, 30}},
      {"an empty line is passed over and the number comes from the next line",
       "A\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", {"A", 1, 2, 3, 4, 5, 6}},
      {"blanks and control characters before a number are skipped",
       "A\r\n \t\x01 7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n", {"A", 7, 0, 0, 0, 0, 0}},
      {"the rest of a number's line is skipped", "A\r\n1 2 3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       {"A", 1, 4, 5, 6, 7, 8}},
      {"a file of one line reads every number as 0", "LONE CALLER\r\n", {"LONE CALLER", 0, 0, 0, 0, 0, 0}},
      {"a file that ends early reads the missing numbers as 0", "A\r\n1\r\n0\r\n25\r\n9600",
       {"A", 1, 0, 25, 9600, 0, 0}},
      {"lone LF and lone CR end lines too", "A\n1\r0\n25\n2400\n1\n10\n", {"A", 1, 0, 25, 2400, 1, 10}},
      {"a Ctrl-Z ends the file", "A\r\n1\r\n0\r\n25\r\n\x1A" "2400\r\n1\r\n", {"A", 1, 0, 25, 0, 0, 0}},
      {"an empty file", "", {"", 0, 0, 0, 0, 0, 0}},
      {"signs and range edges", "A\r\n-32768\r\n32767\r\n+3\r\n65535\r\n0\r\n-2147483648\r\n",
       {"A", -32768, 32767, 3, 65535, 0, INT32_MIN}},
      {"leading zeros", "A\r\n007\r\n0\r\n0\r\n02400\r\n01\r\n060\r\n", {"A", 7, 0, 0, 2400, 1, 60}},
  };
  for (const Case& c : cases) {
    Result<DoorFile> r = ParseDoorFile(c.bytes);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.reason();
    EXPECT_EQ(*r, c.expected) << c.what;
  }
}

TEST(DoorFileParse, NameIsCutAt255Characters) {
  // The 45 characters past the limit must be dropped with the name's line; left unread, they would
  // be taken for the first number and fail.
  std::string name(300, 'N');
  Result<DoorFile> r = ParseDoorFile(name + "\r\n1\r\n0\r\n25\r\n2400\r\n1\r\n30\r\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->Name, std::string(255, 'N'));
  EXPECT_EQ(r->Baud, 2400);
  EXPECT_EQ(r->Minutes, 30);
}

TEST(DoorFileParse, BadNumbersAreErrorValues) {
  struct Case {
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"A\r\nX\r\n", "line 2 of DOORFILE.QH is not a number: X"},
      {"A\r\n1\r\n0\r\n25\r\n2400x\r\n", "line 5 of DOORFILE.QH is not a number: 2400x"},
      {"A\r\n1\r\n0\r\n25\r\n2400\r\n1\r\n-\r\n", "line 7 of DOORFILE.QH is not a number: -"},
      {"A\r\n1\r\n0\r\n25\r\n1.5\r\n", "line 5 of DOORFILE.QH is not a number: 1.5"},
      {"A\r\n32768\r\n", "line 2 of DOORFILE.QH is out of range: 32768"},
      {"A\r\n1\r\n-32769\r\n", "line 3 of DOORFILE.QH is out of range: -32769"},
      {"A\r\n1\r\n0\r\n25\r\n65536\r\n", "line 5 of DOORFILE.QH is out of range: 65536"},
      {"A\r\n1\r\n0\r\n25\r\n2400\r\n-1\r\n", "line 6 of DOORFILE.QH is out of range: -1"},
      {"A\r\n1\r\n0\r\n25\r\n2400\r\n1\r\n2147483648\r\n",
       "line 7 of DOORFILE.QH is out of range: 2147483648"},
      {"A\r\n1\r\n0\r\n25\r\n99999999999999999999999999\r\n",
       "line 5 of DOORFILE.QH is out of range: 99999999999999999999999999"},
  };
  for (const Case& c : cases) {
    Result<DoorFile> r = ParseDoorFile(c.bytes);
    ASSERT_FALSE(r.ok()) << c.bytes;
    // Both kinds of failure share this code, so only the sentence tells them apart.
    EXPECT_EQ(r.code(), kErrInvalidNumeric) << c.bytes;
    EXPECT_EQ(r.reason(), c.reason) << c.bytes;
  }
}

TEST(DoorFileFormat, SevenCrLfLinesWithPlainDecimals) {
  EXPECT_EQ(FormatDoorFile({"SMITH  ", 1, -1, 25, 38400, 2, 0}),
            "SMITH  \r\n1\r\n-1\r\n25\r\n38400\r\n2\r\n0\r\n");
  const int32_t numbers[6] = {0, -1, 25, 300, -4, 32767};
  EXPECT_EQ(FormatDoorFileLines("X", numbers), "X\r\n0\r\n-1\r\n25\r\n300\r\n-4\r\n32767\r\n");
}

TEST(DoorFileFormat, WhatIsWrittenReadsBackTheSame) {
  // Baud and minutes sit at the top of their ranges, so a narrower type on either side would show.
  DoorFile f{"Demo Player", 2, 2, 50, 65535, 4, INT32_MAX};
  Result<DoorFile> r = ParseDoorFile(FormatDoorFile(f));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, f);
}

TEST(TextFileReader, RealNumbers) {
  struct Case {
    std::string bytes;
    bool ok;
    double value;
  };
  // Blank input reads as 0 without error, but a point or an E with no digit after it is refused.
  const Case cases[] = {
      {" 1.3149458333E+04\r\nrest\r\n", true, 13149.458333},
      {"-2.5000000000E-01\r\n", true, -0.25},
      {"12\r\n", true, 12.0},
      {"", true, 0.0},
      {"\r\n\r\n", true, 0.0},
      {"1.2.3\r\n", false, 0},
      {"If this file exists\r\n", false, 0},
      {"1.\r\n", false, 0},
      {"1E\r\n", false, 0},
  };
  for (const Case& c : cases) {
    TextFileReader in(c.bytes);
    TextNumber<double> v = in.ReadReal();
    EXPECT_EQ(v.ok(), c.ok) << c.bytes;
    // After a failed read the value is left unchecked; the table's 0 is only a filler.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v.value, c.value) << c.bytes;
    }
  }
}

TEST(TextFileReader, LinesAfterANumber) {
  TextFileReader in(" 1.0E+00 trailing\r\nsecond\r\nthird\r\nSMITH\r\n");
  // Reading the number also uses up " trailing" and its line end, so the next ReadLine starts at
  // "second".
  EXPECT_DOUBLE_EQ(in.ReadReal().value, 1.0);
  EXPECT_EQ(in.ReadLine(), "second");
  EXPECT_EQ(in.ReadLine(), "third");
  EXPECT_EQ(in.ReadLine(), "SMITH");
  EXPECT_TRUE(in.AtEnd());
  // Past the end a line reads as empty, just like a blank line, so a loop has to ask AtEnd() to
  // know when to stop.
  EXPECT_EQ(in.ReadLine(), "");
}

}  // namespace
}  // namespace cts
