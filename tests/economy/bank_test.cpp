// The bank menu and the investments file.
#include <gtest/gtest.h>

#include "base/file.h"

#include "econ_dialogue.h"
#include "tests/economy/investment_dialogue.h"
#include "game/files/game_files.h"
#include "game/economy/bank.h"
#include "game/economy/investments.h"
#include "base/file.h"
#include "game/records/investment_record.h"

namespace cts::econ_test {
namespace {

using Bank = EconDialogue;

TEST(InvestmentPaybackTest, FollowsTheFormula) {
  EXPECT_EQ(InvestmentPayback(1000, 24), 1168);
  EXPECT_EQ(InvestmentPayback(1000, 240), 12121);
  EXPECT_EQ(InvestmentPayback(1000, 36), 1691);  // 150 + 1500 x 1.00075^36
  EXPECT_EQ(InvestmentPayback(0, 100), 0);
  // Beyond the 32-bit range the bank pays its fixed maximum.
  EXPECT_EQ(InvestmentPayback(2000000000, 240), 200000000);
  EXPECT_EQ(InvestmentPayback(177000000, 240), 2145481771);  // still fits
}

TEST(InvestmentCodecTest, NineteenBytesLittleEndian) {
  InvestmentRecord r;
  r.OwnerId = 0x01020304;
  r.OwnerLetter = 'C';
  r.Amount = 1000;
  r.Payback = 1168;
  r.DueTime = 1.0;
  const auto bytes = EncodeInvestment(r);
  const std::array<uint8_t, 19> expected = {0x04, 0x03, 0x02, 0x01, 'C',  0xE8, 0x03,
                                            0x00, 0x00, 0x90, 0x04, 0x00, 0x00, 0x81,
                                            0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
  auto back = DecodeInvestment(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->OwnerId, r.OwnerId);
  EXPECT_EQ(back->OwnerLetter, 'C');
  EXPECT_EQ(back->Amount, 1000);
  EXPECT_EQ(back->Payback, 1168);
  EXPECT_EQ(back->DueTime, 1.0);

  // A void record: id -1, letter byte 64 and fourteen zero bytes.
  const auto v = EncodeInvestment(InvestmentRecord::Void());
  std::array<uint8_t, 19> void_bytes{};
  void_bytes[0] = void_bytes[1] = void_bytes[2] = void_bytes[3] = 0xFF;
  void_bytes[4] = 64;
  EXPECT_EQ(v, void_bytes);
}

TEST(InvestmentCodecTest, ShortAndTornInputIsNoRecord) {
  std::vector<uint8_t> bytes(18, 0);
  EXPECT_FALSE(DecodeInvestment(bytes).has_value());
  auto one = EncodeInvestment(InvestmentRecord::Void());
  std::vector<uint8_t> file(one.begin(), one.end());
  file.insert(file.end(), one.begin(), one.end());
  file.insert(file.end(), 7, 0xAB);  // a torn third record
  EXPECT_EQ(DecodeInvestmentFile(file).size(), 2u);
  EXPECT_TRUE(DecodeInvestmentFile({}).empty());
}

TEST_F(Bank, EnterLeavesAndTheScreenShowsTheBalance) {
  Me().Coins = 500;
  Me().Bank = 70;
  keys.Push("\r");
  RunBank(g);
  EXPECT_EQ(Sent(),
            "Welcome to The Planetary Bank!\r\n"
            "You have 500 Coins and 70 in the bank.\r\n"
            "[D] Deposit  [W] Withdraw  [I] Invest Money  [L] Loan  [Q] Continue\r\n"
            "[D,W,I,L,Q] Continue\r\n"
            "\r\n");
}

TEST_F(Bank, ShowsTheLoanAndTheSysopsBankName) {
  g.extra.BankName = "First Bank of Ash";
  Me().Coins = 5;
  Me().Bank = -1600;
  keys.Push("Q");
  RunBank(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Welcome to First Bank of Ash!\r\n"), std::string::npos);
  EXPECT_NE(out.find("You have 5 Coins and a loan of 1600.\r\n"), std::string::npos);
}

TEST_F(Bank, DepositAndWithdraw) {
  Me().Coins = 1000;
  keys.Push("D400\rW150\rD1001\rW\rQ");
  RunBank(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("How much would you like to deposit? [MAX=1000]  400\r\n"), std::string::npos);
  EXPECT_NE(out.find("How much would you like to withdraw ?[MAX=400]  150\r\n"), std::string::npos);
  // More than the coins on hand deposits nothing; Enter withdraws nothing.
  EXPECT_EQ(Me().Coins, 750);
  EXPECT_EQ(Me().Bank, 250);
}

// At the top of the 32-bit range a transfer offers and moves only what the
// receiving side can hold: no coin vanishes.
TEST_F(Bank, TransfersAtTheTopOfTheRangeLoseNothing) {
  struct Case {
    int32_t coins, bank;
    const char* keys;
    const char* hint;
    int32_t coins_after, bank_after;
  };
  const Case cases[] = {
      {500000000, 2000000000, "D500000000\rQ", "deposit? [MAX=147483647] ", 500000000, 2000000000},
      {500000000, 2000000000, "D147483647\rQ", "deposit? [MAX=147483647] ", 352516353, 2147483647},
      {2000000000, 500000000, "W147483648\rQ", "withdraw ?[MAX=147483647] ", 2000000000, 500000000},
      {2000000000, 500000000, "W147483647\rQ", "withdraw ?[MAX=147483647] ", 2147483647, 352516353},
      {5, 2147483647, "D5\rQ", "deposit? [MAX=0] ", 5, 2147483647},  // a full account takes none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Me().Coins = c.coins;
    Me().Bank = c.bank;
    keys.Push(c.keys);
    RunBank(g);
    EXPECT_NE(Sent().find(c.hint), std::string::npos);
    EXPECT_EQ(Me().Coins, c.coins_after);
    EXPECT_EQ(Me().Bank, c.bank_after);
    EXPECT_EQ(int64_t{Me().Coins} + Me().Bank, int64_t{c.coins} + c.bank);
  }
}

TEST_F(Bank, WithdrawWithoutDeposit) {
  Me().Bank = -10;
  keys.Push("WQ");
  RunBank(g);
  EXPECT_NE(Sent().find("Withdraw\r\nYou don't have any money to withdraw!\r\n"), std::string::npos);
  EXPECT_EQ(Me().Bank, -10);
}

TEST_F(Bank, InvestFor24And240Hours) {
  Me().Coins = 5000;
  keys.Push("I1000\r24\rY");
  keys.Push("I1000\r240\r\r");  // Enter answers Yes
  keys.Push("Q");
  RunBank(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Investing money will almost always profit!  But profits depend on how long\r\n"
                     "you invest.   A 36 Hour investment will, on the average, produce 110%\r\n"
                     "returns.  Longer investments are more profiting, but money cannot be\r\n"
                     "accessed until it returns.\r\n"
                     "How much would you like to invest? [MAX=5000]  1000\r\n"
                     "How long would you like to invest for [Units are Hours; Range: 24-240]: 24\r\n"
                     "Invest 1000 coins for 24 hours? (Y/n) Yes\r\n"
                     "Investment made.\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Coins, 3000);
  // Filed at once, with the coins it took; a later save files nothing more.
  EXPECT_EQ(DecodeInvestmentFile(ReadBytes("INVEST.CT")).size(), 2u);
  SaveGameFiles(g);
  const auto records = DecodeInvestmentFile(ReadBytes("INVEST.CT"));
  ASSERT_EQ(ReadBytes("INVEST.CT").size(), 38u);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].OwnerId, 1);
  EXPECT_EQ(records[0].OwnerLetter, 'A');
  EXPECT_EQ(records[0].Amount, 1000);
  EXPECT_EQ(records[0].Payback, 1168);
  EXPECT_DOUBLE_EQ(records[0].DueTime, 12001.0);
  EXPECT_EQ(records[1].Payback, 12121);
  EXPECT_DOUBLE_EQ(records[1].DueTime, 12010.0);
}

TEST_F(Bank, InvestmentsThatStopLeaveTheCoins) {
  Me().Coins = 5000;
  keys.Push("I1000\r24\rN");   // aborted at the question
  keys.Push("I1000\r23\r");    // too short: stops without a word
  keys.Push("I1000\r241\r");   // too long
  keys.Push("I\r");            // nothing to invest
  keys.Push("I6000\r");        // more than on hand: 0
  keys.Push("Q");
  RunBank(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Invest 1000 coins for 24 hours? (Y/n) No\r\nAborted\r\n"), std::string::npos);
  EXPECT_EQ(Count(out, "How long would you like"), 3);
  EXPECT_EQ(Me().Coins, 5000);
  EXPECT_FALSE(Exists("INVEST.CT"));
}

TEST_F(Bank, InvestDefaultsTo48Hours) {
  Me().Coins = 100;
  keys.Push("I100\r\rYQ");
  RunBank(g);
  EXPECT_NE(Sent().find("Range: 24-240]: 48\r\nInvest 100 coins for 48 hours?"), std::string::npos);
  SaveGameFiles(g);
  const auto records = DecodeInvestmentFile(ReadBytes("INVEST.CT"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Payback, InvestmentPayback(100, 48));
  EXPECT_DOUBLE_EQ(records[0].DueTime, 12002.0);
}

TEST_F(Bank, LoanOf1500) {
  Me().Coins = 0;
  keys.Push("L1500\rYQ");
  RunBank(g);
  const std::string out = Sent();
  // Credit: 2 mountain regions x 12000 + net worth 206 x 10.
  EXPECT_NE(out.find("Loan\r\nLoan Interest Rate is 10%.\r\n"
                     "How many coins do you wish to borrow? [MAX=26060] 1500\r\n"
                     "With finance charges, your loan comes out to 1600.\r\n"
                     "Do you want this loan? (Y/n) Yes\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Coins, 1500);
  EXPECT_EQ(Me().Bank, -1600);
}

TEST_F(Bank, LoanRules) {
  // A deposit of a single coin refuses the loan.
  Me().Bank = 1;
  keys.Push("LQ");
  RunBank(g);
  EXPECT_NE(Sent().find("You have coins in our bank!  Why get a loan?"), std::string::npos);
  EXPECT_EQ(Me().Bank, 1);
  EXPECT_EQ(Me().Coins, 0);

  // What is owed already lowers the limit; above the limit gives nothing.
  Me().Bank = -26000;
  keys.Push("L61\rL60\rNQ");
  RunBank(g);
  std::string out = Sent();
  EXPECT_NE(out.find("[MAX=60]"), std::string::npos);
  EXPECT_EQ(Count(out, "With finance charges"), 1);  // 61 is above the limit
  EXPECT_EQ(Me().Bank, -26000);  // and the 60 were refused at the question

  Me().Bank = -26060;
  keys.Push("LQ");
  RunBank(g);
  EXPECT_NE(Sent().find("Your credit is overdrawn."), std::string::npos);
}

TEST_F(Bank, EveryRegionKindCountsTowardsCredit) {
  EmpireRecord& e = Me();
  e = EmpireRecord{};
  e.EmpireId = 1;
  e.IndustrialRegions = 1;
  e.UrbanRegions = 1;
  e.CoastalRegions = 1;
  e.AgriculturalRegions = 1;
  e.RiverRegions = 1;
  e.DesertRegions = 1;
  e.Score = 3;
  keys.Push("L\rQ");
  RunBank(g);
  // 5500 + 2000 + 4000 + 3500 + 5000 + 10000 + net worth (6 x 50) x 10 + 300
  EXPECT_NE(Sent().find("[MAX=33300]"), std::string::npos);
}

// --- the investments file ---

using Investments = InvestmentDialogue;

TEST_F(Investments, MissingFileIsNoInvestments) {
  PayInvestments(g);
  CompactInvestments(g);
  VoidInvestments(g, 1);
  EXPECT_FALSE(Exists("INVEST.CT"));
  EXPECT_EQ(Me().Bank, 0);
}

// The day's compaction rewrites INVEST.CT only when it drops a settled
// record (or mends a torn end): a file of open investments is not written.
TEST_F(Investments, CompactionWritesTheFileOnlyWhenItDropsOrMendsSomething) {
  AppendInvestment(g, Record(1, 'A', 900, 12000.25));
  AppendInvestment(g, Record(1, 'A', 700, 12001.0));
  CompactInvestments(g);
  EXPECT_EQ(g.Pending.Pending("INVEST.CT"), nullptr) << "nothing to drop, yet the file is rewritten";
  ASSERT_EQ(OnDisk().size(), 2u);

  AppendInvestment(g, Record(1, 'A', 500, 0));  // settled
  CompactInvestments(g);
  ASSERT_NE(g.Pending.Pending("INVEST.CT"), nullptr);
  SaveGameFiles(g);
  ASSERT_EQ(OnDisk().size(), 2u);
  EXPECT_EQ(OnDisk()[1].Payback, 700);

  // A torn record at the end goes, though no whole one is dropped.
  ASSERT_TRUE(AppendToFile(g.File("INVEST.CT"), std::string("\x01\x02\x03")));
  CompactInvestments(g);
  SaveGameFiles(g);
  EXPECT_EQ(ReadBytes("INVEST.CT").size(), 2 * kInvestmentRecordSize);
}

TEST_F(Investments, PaybackIsPaidOnceOverTwoVisits) {
  NewEmpire('C', 3, "Cairn");
  AppendInvestment(g, Record(1, 'A', 1168, 11999.5));
  AppendInvestment(g, Record(3, 'C', 500, 12000.0));   // due today exactly
  AppendInvestment(g, Record(1, 'A', 900, 12000.25));  // not yet due
  PayInvestments(g);
  EXPECT_EQ(g.rec.Empire('A').Bank, 1168);
  EXPECT_EQ(g.rec.Empire('C').Bank, 500);
  SaveGameFiles(g);  // the first turn's save
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].DueTime, 0.0);
  EXPECT_EQ(records[1].DueTime, 0.0);
  EXPECT_EQ(records[2].DueTime, 12000.25);
  EXPECT_EQ(records[0].Payback, 1168);  // the rest of a settled record stays
  const auto reports = ReadBytes("REPORTS.CT");
  EXPECT_EQ(reports.size(), 2u * 1220u);

  // The next visit, the same day: nothing more.
  PayInvestments(g);
  SaveGameFiles(g);
  EXPECT_EQ(g.rec.Empire('A').Bank, 1168);
  EXPECT_EQ(g.rec.Empire('C').Bank, 500);
  EXPECT_EQ(ReadBytes("REPORTS.CT").size(), 2u * 1220u);

  // A day later the third falls due.
  g.Today = 12001.0;
  PayInvestments(g);
  SaveGameFiles(g);
  EXPECT_EQ(g.rec.Empire('A').Bank, 2068);
  for (const auto& r : OnDisk()) EXPECT_EQ(r.DueTime, 0.0);
  EXPECT_EQ(ReadBytes("REPORTS.CT").size(), 3u * 1220u);
}

TEST_F(Investments, TheReportNamesThePayback) {
  AppendInvestment(g, Record(1, 'A', 1168, 11999.0));
  PayInvestments(g);
  SaveGameFiles(g);
  const auto bytes = ReadBytes("REPORTS.CT");
  ASSERT_EQ(bytes.size(), 1220u);
  EXPECT_EQ(bytes[0], 1);  // RecipientId 1
  const std::string text = "Payback on your investment was \x0B" "1168\x07";
  EXPECT_EQ(bytes[4], text.size());
  EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 5 + static_cast<long>(text.size())),
            text);
}

TEST_F(Investments, AReusedSlotIsNotPaid) {
  // The owner (id 7) was removed and slot A now holds empire 1.
  AppendInvestment(g, Record(7, 'A', 1168, 11000.0));
  PayInvestments(g);
  SaveGameFiles(g);
  EXPECT_EQ(Me().Bank, 0);
  EXPECT_FALSE(Exists("REPORTS.CT"));
  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_EQ(OnDisk()[0].DueTime, 0.0);  // settled without payment
}

TEST_F(Investments, VoidAndCompact) {
  NewEmpire('B', 2, "Brine");
  AppendInvestment(g, Record(1, 'A', 10, 12005.0));
  AppendInvestment(g, Record(2, 'B', 20, 12005.0));
  AppendInvestment(g, Record(1, 'A', 30, 0.0));  // settled
  AppendInvestment(g, Record(2, 'B', 40, 12006.0));
  VoidInvestments(g, 2);
  SaveGameFiles(g);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 4u);
  const auto void_bytes = EncodeInvestment(InvestmentRecord::Void());
  const auto bytes = ReadBytes("INVEST.CT");
  EXPECT_TRUE(std::equal(void_bytes.begin(), void_bytes.end(), bytes.begin() + 19));
  EXPECT_TRUE(std::equal(void_bytes.begin(), void_bytes.end(), bytes.begin() + 57));
  EXPECT_EQ(records[0].Payback, 10);

  CompactInvestments(g);
  SaveGameFiles(g);
  records = OnDisk();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Payback, 10);
  EXPECT_EQ(ReadBytes("INVEST.CT").size(), 19u);
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(File("INVEST.CT"))));

  // A voided empire's payback never reaches anybody.
  g.Today = 13000.0;
  PayInvestments(g);
  EXPECT_EQ(g.rec.Empire('A').Bank, 10);
  EXPECT_EQ(g.rec.Empire('B').Bank, 0);
}

TEST_F(Investments, SeveralRemovedEmpiresAreVoidedTogether) {
  NewEmpire('B', 2, "Brine");
  NewEmpire('C', 3, "Cairn");
  AppendInvestment(g, Record(2, 'B', 20, 12005.0));
  AppendInvestment(g, Record(1, 'A', 10, 12005.0));
  AppendInvestment(g, Record(3, 'C', 30, 12006.0));
  AppendInvestment(g, Record(2, 'B', 40, 12006.0));
  const int32_t removed[] = {3, 2, 9};  // 9 has nothing filed
  VoidInvestments(g, removed);
  SaveGameFiles(g);
  const auto records = OnDisk();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].OwnerId, -1);
  EXPECT_EQ(records[1].OwnerId, 1);
  EXPECT_EQ(records[1].Payback, 10);
  EXPECT_EQ(records[2].OwnerId, -1);
  EXPECT_EQ(records[3].OwnerId, -1);
  EXPECT_EQ(records[3].DueTime, 0.0);
}

TEST_F(Investments, PaybacksReportedInFileOrderEachOnce) {
  NewEmpire('C', 3, "Cairn");
  AppendInvestment(g, Record(3, 'C', 500, 11999.0));
  AppendInvestment(g, Record(1, 'A', 1168, 11999.0));
  AppendInvestment(g, Record(3, 'C', 500, 11999.0));  // the same bytes again: paid twice
  AppendInvestment(g, Record(7, 'A', 99, 11999.0));   // slot reused: no report
  PayInvestments(g);
  SaveGameFiles(g);
  const auto bytes = ReadBytes("REPORTS.CT");
  ASSERT_EQ(bytes.size(), 3u * 1220u);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1220], 1);
  EXPECT_EQ(bytes[2440], 3);
  EXPECT_EQ(g.rec.Empire('C').Bank, 1000);
  SaveGameFiles(g);
  for (const auto& r : OnDisk()) EXPECT_EQ(r.DueTime, 0.0);
}

TEST_F(Investments, DamagedFileNeverCrashes) {
  // Records with letters outside A..Y, a void id with a due time, garbage
  // reals and a torn tail.
  std::vector<uint8_t> bytes;
  auto add = [&](const InvestmentRecord& r) {
    auto b = EncodeInvestment(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  };
  add(Record(1, 'Z', 100, 11000.0));
  add(Record(1, '\xFF', 100, 11000.0));
  add(Record(1, 0, 100, 11000.0));
  add(Record(-1, 'A', 100, 11000.0));  // void id: never paid
  {
    std::vector<uint8_t> garbage(19, 0xFF);  // a huge negative real, id -1
    bytes.insert(bytes.end(), garbage.begin(), garbage.end());
  }
  add(Record(1, 'A', 5, 11000.0));
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  WriteBytes("INVEST.CT", bytes);

  PayInvestments(g);
  SaveGameFiles(g);
  EXPECT_EQ(Me().Bank, 5);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 6u);
  for (const auto& r : records) EXPECT_EQ(r.DueTime, 0.0);

  // Appending after a torn tail starts at the end of the last whole record.
  WriteBytes("INVEST.CT", std::vector<uint8_t>(19 + 7, 0));
  AppendInvestment(g, Record(1, 'A', 77, 12001.0));
  EXPECT_EQ(ReadBytes("INVEST.CT").size(), 38u);
  ASSERT_EQ(OnDisk().size(), 2u);
  EXPECT_EQ(OnDisk()[1].Payback, 77);
}

TEST_F(Investments, AFileThatCannotBeWrittenEndsTheProgram) {
  std::filesystem::create_directory(File("INVEST.CT"));
  // Not read as a file without investments either.
  EXPECT_EQ(ExitCodeOf([&] { PayInvestments(g); }), kErrAccessDenied);
  EXPECT_NE(ExitCodeOf([&] { AppendInvestment(g, Record(1, 'A', 5, 12001.0)); }), -1);
  EXPECT_NE(ExitCodeOf([&] { AppendInvestment(g, Record(1, 'A', 5, 12001.0)); }), 0);
  EXPECT_EQ(Me().Bank, 0);
}

TEST_F(Investments, PaybackTakesTheBankNoFurtherThanItsRange) {
  Me().Bank = 2147000000;
  AppendInvestment(g, Record(1, 'A', 200000000, 11000.0));
  PayInvestments(g);
  EXPECT_EQ(Me().Bank, 2147483647);
}

}  // namespace
}  // namespace cts::econ_test
