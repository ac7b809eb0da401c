// Raw LZMA decoding (what it does: lzma_decoder.h). The coder is the range coder of 11-bit
// probabilities with the literal, match, repeated-match and distance models of the format.
#include "package/lzma_decoder.h"

#include <algorithm>
#include <array>

namespace saver {

namespace {

// After Normalize the range is at least this large, so the shift by kProbBits in Bit leaves 8192
// or more and the bound cannot collapse to zero.
constexpr uint32_t kTopValue = 1u << 24;
constexpr int kProbBits = 11;
constexpr uint16_t kProbInit = 1 << (kProbBits - 1);
constexpr int kMoveBits = 5;
constexpr int kStates = 12;
constexpr int kPosStatesMax = 1 << 4;
constexpr int kLenToPosStates = 4;
constexpr int kAlignBits = 4;
constexpr int kEndPosModelIndex = 14;
constexpr int kFullDistances = 1 << (kEndPosModelIndex >> 1);
constexpr int kMatchMinLen = 2;

class TRangeDecoder {
 public:
  // Five bytes are consumed here: a zero byte, then the first four bytes of the code, high byte
  // first. The code must stay below the range throughout decoding, so a start that breaks this is
  // refused.
  explicit TRangeDecoder(std::span<const uint8_t> data) : FData(data) {
    if (Next() != 0) throw ELzmaError("LZMA data does not start with a zero byte");
    for (int i = 0; i < 4; ++i) FCode = (FCode << 8) | Next();
    if (FCode == FRange) throw ELzmaError("LZMA data is damaged");
  }

  // Splits the range in proportion to `prob`, the chance of a 0 out of 2048, and moves `prob` by
  // 1/32 of the way towards the bit seen. A fresh 1024 becomes 1056 after a 0 and 992 after a 1.
  uint32_t Bit(uint16_t& prob) {
    const uint32_t bound = (FRange >> kProbBits) * prob;
    uint32_t bit;
    if (FCode < bound) {
      FRange = bound;
      prob = uint16_t(prob + (((1u << kProbBits) - prob) >> kMoveBits));
      bit = 0;
    } else {
      FRange -= bound;
      FCode -= bound;
      prob = uint16_t(prob - (prob >> kMoveBits));
      bit = 1;
    }
    Normalize();
    return bit;
  }

  uint32_t DirectBits(int count) {
    uint32_t result = 0;
    for (; count > 0; --count) {
      FRange >>= 1;
      FCode -= FRange;
      const uint32_t t = 0u - (FCode >> 31);  // all ones when the subtraction went below zero
      FCode += FRange & t;
      // Halving an odd range drops its low bit: range 2r+1 with code 2r leaves both at r. The code
      // would then no longer be below the range, so the data is refused.
      if (FCode == FRange) throw ELzmaError("LZMA data is damaged");
      result = (result << 1) + (t + 1);
      Normalize();
    }
    return result;
  }

  // A tree of `bits` levels, most significant bit first (probs[1] is its root).
  uint32_t Tree(uint16_t* probs, int bits) {
    uint32_t m = 1;
    // `m` is the node number with a leading 1 that marks the depth. The bits 1, 0, 1 take it
    // through 3 and 6 to 13, and removing the leading 8 gives 5.
    for (int i = 0; i < bits; ++i) m = (m << 1) + Bit(probs[m]);
    return m - (1u << bits);
  }

  // The same, least significant bit first.
  uint32_t ReverseTree(uint16_t* probs, int bits) {
    uint32_t m = 1, symbol = 0;
    for (int i = 0; i < bits; ++i) {
      const uint32_t bit = Bit(probs[m]);
      m = (m << 1) + bit;
      symbol |= bit << i;
    }
    return symbol;
  }

 private:
  uint8_t Next() {
    if (FPos >= FData.size()) throw ELzmaError("LZMA data ends early");
    return FData[FPos++];
  }
  // One byte is enough: the adaptation keeps each probability between 31 and 2017, so no single
  // bit can shrink the range below 2^16.
  void Normalize() {
    if (FRange < kTopValue) {
      FRange <<= 8;
      FCode = (FCode << 8) | Next();
    }
  }

  std::span<const uint8_t> FData;
  size_t FPos = 0;
  uint32_t FRange = 0xFFFFFFFFu;
  uint32_t FCode = 0;
};

// The length of a match (0-based: add kMatchMinLen).
struct TLengthModel {
  uint16_t Choice = kProbInit, Choice2 = kProbInit;
  std::array<std::array<uint16_t, 1 << 3>, kPosStatesMax> Low, Mid;
  std::array<uint16_t, 1 << 8> High;
  TLengthModel() {
    for (auto& row : Low) row.fill(kProbInit);
    for (auto& row : Mid) row.fill(kProbInit);
    High.fill(kProbInit);
  }
  // The two choice bits pick 0 to 7, 8 to 15 or 16 to 271, so with kMatchMinLen added a match is 2
  // to 273 bytes long. The two short ranges have a separate tree for each posState.
  uint32_t Decode(TRangeDecoder& rc, uint32_t posState) {
    if (rc.Bit(Choice) == 0) return rc.Tree(Low[posState].data(), 3);
    if (rc.Bit(Choice2) == 0) return 8 + rc.Tree(Mid[posState].data(), 3);
    return 16 + rc.Tree(High.data(), 8);
  }
};

}  // namespace

std::vector<uint8_t> DecodeLzma(std::span<const uint8_t> properties, std::span<const uint8_t> data, size_t wanted) {
  // The limit of 225 keeps pb at 4 or less, so posState stays below kPosStatesMax. The dictionary
  // size in the other four bytes is not used: the whole output serves as the window.
  if (properties.size() < 5 || properties[0] >= 9 * 5 * 5) throw ELzmaError("bad LZMA properties");
  // For example 0x5D is 93, which gives lc 3, lp 0 and pb 2.
  const int lc = properties[0] % 9, lp = properties[0] / 9 % 5, pb = properties[0] / 45;

  // Each literal state has 0x300 probabilities: 0x100 for a plain literal, and 0x100 for each
  // value of the match bit when the literal follows a match.
  std::vector<uint16_t> literal(size_t(0x300) << (lc + lp), kProbInit);
  std::array<std::array<uint16_t, kPosStatesMax>, kStates> isMatch{}, isRep0Long{};
  std::array<uint16_t, kStates> isRep{}, isRepG0{}, isRepG1{}, isRepG2{};
  std::array<std::array<uint16_t, 1 << 6>, kLenToPosStates> posSlot{};
  // The trees of slots 4 to 13 share this table. The largest index comes from slot 13: 96 - 13 +
  // 31 = 114, the last of the 115 places.
  std::array<uint16_t, 1 + kFullDistances - kEndPosModelIndex> posSpecial{};
  std::array<uint16_t, 1 << kAlignBits> align{};
  for (auto* table : {&isMatch, &isRep0Long})
    for (auto& row : *table) row.fill(kProbInit);
  for (auto* row : {&isRep, &isRepG0, &isRepG1, &isRepG2}) row->fill(kProbInit);
  for (auto& row : posSlot) row.fill(kProbInit);
  posSpecial.fill(kProbInit);
  align.fill(kProbInit);
  TLengthModel lengths, repLengths;

  TRangeDecoder rc(data);
  std::vector<uint8_t> out;
  out.reserve(wanted);
  uint32_t state = 0, rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  const uint32_t posMask = (1u << pb) - 1, litPosMask = (1u << lp) - 1;

  const auto copyMatch = [&](uint32_t distance, uint32_t length) {
    if (distance >= out.size()) throw ELzmaError("LZMA data refers before its start");
    // Copying byte by byte lets a match overlap its own output: distance 0 and length 5 repeat the
    // last byte five times. The copy stops at `wanted` even within a match.
    for (uint32_t i = 0; i < length && out.size() < wanted; ++i) out.push_back(out[out.size() - distance - 1]);
  };

  while (out.size() < wanted) {
    const uint32_t posState = uint32_t(out.size()) & posMask;
    if (rc.Bit(isMatch[state][posState]) == 0) {
      const uint8_t previous = out.empty() ? 0 : out.back();
      const size_t litState = ((uint32_t(out.size()) & litPosMask) << lc) + (previous >> (8 - lc));
      uint16_t* probs = &literal[litState * 0x300];
      uint32_t symbol = 1;
      // States from 7 up mean the last step was a match. The byte at rep0 then helps to predict
      // the literal, until the first bit that differs from it; the plain loop below reads the bits
      // that remain.
      if (state >= 7) {
        if (rep0 >= out.size()) throw ELzmaError("LZMA data refers before its start");
        uint32_t matchByte = out[out.size() - rep0 - 1];
        do {
          const uint32_t matchBit = (matchByte >> 7) & 1;
          matchByte <<= 1;
          const uint32_t bit = rc.Bit(probs[((1 + matchBit) << 8) + symbol]);
          symbol = (symbol << 1) | bit;
          if (matchBit != bit) break;
        } while (symbol < 0x100);
      }
      while (symbol < 0x100) symbol = (symbol << 1) | rc.Bit(probs[symbol]);
      out.push_back(uint8_t(symbol));
      // The result is always below 7, which marks that a literal came last.
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    uint32_t length;
    if (rc.Bit(isRep[state]) == 0) {
      // The older distances move down before the new one is read into rep0.
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      length = lengths.Decode(rc, posState);
      state = state < 7 ? 7 : 10;
      // The distance, by a slot of the length's state, then extra bits.
      const uint32_t slot = rc.Tree(posSlot[std::min<uint32_t>(length, kLenToPosStates - 1)].data(), 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        // Slot 10 gives 4 extra bits and a base of 32, so it covers the distances 32 to 47.
        const int directBits = int(slot >> 1) - 1;
        uint32_t distance = (2 | (slot & 1)) << directBits;
        if (slot < kEndPosModelIndex) {
          distance += rc.ReverseTree(&posSpecial[distance - slot], directBits);
        } else {
          // Far distances take their upper bits at even odds and only the lowest four from a
          // model.
          distance += rc.DirectBits(directBits - kAlignBits) << kAlignBits;
          distance += rc.ReverseTree(align.data(), kAlignBits);
        }
        rep0 = distance;
      }
      // This must come before copyMatch, which would refuse such a distance. The output may then
      // be shorter than `wanted`.
      if (rep0 == 0xFFFFFFFFu) break;  // the end marker
    } else {
      // The chosen distance moves to the front and those before it shift down: picking rep2 gives
      // the order rep2, rep0, rep1, rep3. Picking rep0 changes nothing, and one more bit then
      // tells a single byte from a longer match.
      if (rc.Bit(isRepG0[state]) == 0) {
        if (rc.Bit(isRep0Long[state][posState]) == 0) {
          state = state < 7 ? 9 : 11;
          copyMatch(rep0, 1);
          continue;
        }
      } else {
        uint32_t distance;
        if (rc.Bit(isRepG1[state]) == 0) {
          distance = rep1;
        } else {
          if (rc.Bit(isRepG2[state]) == 0) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      length = repLengths.Decode(rc, posState);
      state = state < 7 ? 8 : 11;
    }
    copyMatch(rep0, length + kMatchMinLen);
  }
  return out;
}

}  // namespace saver
