// Packet files from another board are outside input: a damaged one is put
// aside whole, changes nothing, and the run goes on with the next file.
#include <gtest/gtest.h>

#include "game/planetary/planetary_jobs.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

class DamagedPacketTest : public PlanetTest {
 protected:
  void SetUp() override { JoinPlanet(2); }
};

std::string Header(std::string_view type, int16_t length) {
  PacketHeader h;
  h.Type = std::string(type);
  h.Length = length;
  h.Destination = 2;
  const auto bytes = EncodeRecord(h);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(DamagedPacketTest, EachDamagedFileEndsInQuarantineAndTheNextFileIsHandled) {
  // Every damaged file begins with a good recon of kingdom 3, which must not
  // be taken from a file that is not read whole.
  const std::string good = ReconEntry(3, "Should Not Land", 5);
  const std::string recon9 = ReconEntry(9, "Ninefold", 1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut inside a header", good + recon9.substr(0, 10), "is cut inside its header"},
      {"cut inside a body", good + recon9.substr(0, 700), "runs past the end of the file"},
      {"a negative length", good + Header("TEST_NOTE", -4) + "abcd", "has a negative Length (-4)"},
      {"a length past the end", good + Header("TEST_NOTE", 30000) + "abcd", "runs past the end of the file"},
      {"a short body for its type", good + Header("RECON_REQUEST", 4) + "abcd",
       "(RECON_REQUEST) has a body of 4 bytes, shorter than the 9 its type needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ResetPlanets(g()));
    fs::remove_all(dir_ / "mail" / "CTSBAD");
    fs::remove(File("ERRORS.LOG"));
    fs::remove(File("CTSTAKEN.LOG"));  // the good file is taken anew each time
    const fs::path bad = Inbound() / "007CTS$$.021";
    WriteFileBytes(bad, c.bytes);
    fs::last_write_time(bad, fs::file_time_type::clock::now() - std::chrono::hours(1));  // the older one
    WriteFileBytes(Inbound() / "007CTS$$.024", ReconEntry(12, "Twelve Towers", 12));
    const std::string planets_before = ReadFileBytes(File("PLANET.CTS"));

    EXPECT_TRUE(RunJob(RunPlanetaryJob));

    EXPECT_FALSE(fs::exists(bad));
    EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.021")), c.bytes) << "moved whole";
    const std::string log = ReadFileBytes(File("ERRORS.LOG"));
    EXPECT_NE(log.find("Packet file " + bad.string() + " moved to " + Quarantined("007CTS$$.021").string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(Planet(3).HaveRecon, 0) << "no record changes from a damaged file";
    EXPECT_FALSE(fs::exists(File("CTS.LOC")));
    // the next good file in the same run
    EXPECT_EQ(Planet(12).EmpireName(0), "Twelve Towers");
    EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024"));
    EXPECT_NE(ReadFileBytes(File("PLANET.CTS")), planets_before);
  }
}

TEST_F(DamagedPacketTest, QuarantineNeverOverwritesAFileOfTheSameName) {
  fs::create_directories(dir_ / "mail" / "CTSBAD");
  WriteFileBytes(Quarantined("007CTS$$.031"), "from last week");
  WriteFileBytes(Inbound() / "007CTS$$.031", Header("TEST_NOTE", -1));
  PlanetaryReport report = ProcessInbound(g());
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.031")), "from last week");
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.031.1")), Header("TEST_NOTE", -1));
}

}  // namespace
}  // namespace cts::test
