// Packet files from other boards (and the queue CTS.LOC): the entries a
// file holds, written again entry by entry, scan back to the same entries
// with no damage; a damaged file says where and why.
#include "fuzz/fuzz_target.h"
#include "game/planetary/packet_format.h"

CTS_FUZZ_TARGET(packets) {
  const cts::PacketScan scan = cts::ScanPackets(data);
  if (scan.Damaged) {
    FUZZ_CHECK(scan.DamageAt <= data.size());
    FUZZ_CHECK(!scan.Reason.empty());
  }
  std::vector<uint8_t> again;
  for (const cts::PacketEntry& e : scan.Entries) {
    FUZZ_CHECK(e.Type.size() <= 19);
    const auto bytes = cts::EncodePacketEntry(e);
    again.insert(again.end(), bytes.begin(), bytes.end());
  }
  const cts::PacketScan back = cts::ScanPackets(again);
  FUZZ_CHECK(!back.Damaged);
  FUZZ_CHECK(back.Entries.size() == scan.Entries.size());
  for (size_t i = 0; i < back.Entries.size() && i < scan.Entries.size(); ++i) {
    FUZZ_CHECK(back.Entries[i].Type == scan.Entries[i].Type);
    FUZZ_CHECK(back.Entries[i].Destination == scan.Entries[i].Destination);
    FUZZ_CHECK(back.Entries[i].Body == scan.Entries[i].Body);
  }
}
