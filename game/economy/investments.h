// Timed investments: INVEST.CT holds one 19-byte record per investment, for
// every empire of the game. An investment is appended when made, settled (its
// due time set to 0) by the first visit after it falls due, and dropped from
// the file by the next daily maintenance.
//
// The coins of an investment and of a payback live in EMPIRES.CT, which is
// written only when the record files are saved. So that the two files never
// disagree, the bank and the payback do not change INVEST.CT themselves: they
// leave the change in the Game's AfterSave list, and SaveGameFiles carries it
// out right after the record files are written. When the program ends before
// that save, the investment is neither filed nor paid for, and a payback is
// paid again (once) by the next visit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace cts {

struct Game;

constexpr size_t kInvestmentRecordSize = 19;
constexpr uint8_t kVoidLetter = 64;  // the letter byte of a void record

struct InvestmentRecord {
  int32_t OwnerId = -1;          // EmpireId of the owner; -1 in a void record
  uint8_t OwnerLetter = kVoidLetter;  // 'A'..'Y'
  int32_t Amount = 0;
  int32_t Payback = 0;
  double DueTime = 0;  // day number; 0 once settled or void

  static InvestmentRecord Void() { return {}; }
};

// Codec of one record. Decode gives nothing when fewer than 19 bytes remain.
std::array<uint8_t, kInvestmentRecordSize> EncodeInvestment(const InvestmentRecord& r);
std::optional<InvestmentRecord> DecodeInvestment(std::span<const uint8_t> bytes);

// Every whole record of a file image, in file order; a torn record at the end
// is left out.
std::vector<InvestmentRecord> DecodeInvestmentFile(std::span<const uint8_t> bytes);

// What an investment of amount coins for hours hours pays back:
// amount x 0.15 + amount x (hours / 24) x 1.00075^hours, cut to a whole
// number; an amount beyond the 32-bit range pays 200000000.
int32_t InvestmentPayback(int32_t amount, int32_t hours);

// Appends one record at the end of INVEST.CT (created when missing), at once.
void AppendInvestment(Game& g, const InvestmentRecord& r);

// Files an investment with the next save of the record files, together with
// the coins it took from the empire in memory.
void FileInvestmentAtNextSave(Game& g, const InvestmentRecord& r);

// Settles every empire's investments that have fallen due by Today: the owner
// is paid into its Bank (in memory) and told by a report, provided its slot
// still holds the owner's EmpireId; either way the record is marked settled
// with the next save of the record files. A record already paid since the
// last save is not paid again.
void PayInvestments(Game& g);

// What INVEST.CT is to hold once the changes waiting in g.AfterSave are
// carried out (each paid record marked settled, found by its contents, the
// first unsettled record with the same bytes; then each new investment
// appended), or nothing when none wait. SaveGameFiles replaces INVEST.CT by
// it together with the record files, and then clears the list.
std::optional<std::vector<uint8_t>> InvestmentFileAfterSave(Game& g);
std::filesystem::path InvestmentFile(const Game& g);

// Daily maintenance: drops settled and void records from INVEST.CT.
void CompactInvestments(Game& g);

// Daily maintenance, when an empire is removed: its investments become void.
void VoidInvestments(Game& g, int32_t empire_id);

}  // namespace cts
