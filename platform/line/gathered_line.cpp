/*
 * Collects writes in a string and empties it into the line below before anything that must follow
 * them.
 */
#include "platform/line/gathered_line.h"

namespace cts {

void GatheredLine::WriteChar(uint8_t byte) {
  Flush();
  inner_->WriteChar(byte);
}

void GatheredLine::Write(std::string_view bytes) {
  gathered_ += bytes;
  // Pieces are not split: 4000 gathered plus 200 leave as 4200.
  if (gathered_.size() >= kPieceBytes) Flush();
}

void GatheredLine::Flush() {
  if (!gathered_.empty()) {
    inner_->Write(gathered_);
    gathered_.clear();
  }
  inner_->Flush();
}

void GatheredLine::HangUp() {
  Flush();
  inner_->HangUp();
}

void GatheredLine::Close() {
  Flush();
  inner_->Close();
}

}  // namespace cts
