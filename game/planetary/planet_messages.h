// Messages between kingdoms: written with the message editor, addressed from
// the last recon of the chosen kingdom, carried as MESSAGE packets, kept at
// the receiving board in MESSAGES.CTF and shown to their addressees right
// after the local messages.
#pragma once

#include <cstdint>
#include <span>

#include "game/diplomacy/message_record.h"
#include "game/planetary/packet_inbound.h"

namespace cts {

struct Game;
struct PlanetView;

inline constexpr std::string_view kPlanetMessageFile = "MESSAGES.CTF";

// The MESSAGE body and the record of MESSAGES.CTF.
struct PlanetMessageBody {
  int16_t SenderKingdom = 0;
  int16_t DestinationKingdom = 0;
  MessageRecord Message;
};

template <class F, class R>
  requires SameRecord<R, PlanetMessageBody>
constexpr void DescribeFields(F& f, R& r) {
  f.I16(r.SenderKingdom);
  f.I16(r.DestinationKingdom);
  DescribeFields(f, r.Message);
}
CTS_CHECK_RECORD_SIZE(PlanetMessageBody, kPlanetMessageSize);

// Menu item 6 of the planetary operations.
PlanetaryStatus SendPlanetMessage(Game& g, const PlanetView& view);
// The MESSAGE handler: the record is kept in MESSAGES.CTF.
void StoreArrivedMessage(PacketContext& ctx, std::span<const uint8_t> body);
// Every message from another kingdom waiting for the current empire, with
// Reply, Delete or Ignore; nothing at all without MESSAGES.CTF.
void ReadPlanetMessages(Game& g);
// Daily maintenance: MESSAGES.CTF keeps only the records some empire of this
// board can still read.
Status CompactPlanetMessages(Game& g);

}  // namespace cts
