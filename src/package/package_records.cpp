/*
 * Converts the package's records between their stored bytes and C++ structs. Each record type has
 * one table of fields, and the templates DecodeRecord and EncodeRecord both walk it, so changing a
 * row alters reading and writing together. The public functions only pair a record type with its
 * table and its byte size. The block of texts has no table: it is a run of length-prefixed strings
 * with a pair of functions of its own. Nothing here touches a file or keeps state between calls.
 */
#include "package/package_records.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/byte_order.h"

namespace saver {
namespace {

// The type of the member pointer picks the overload, and each overload sets just one of the row's
// four pointers. The others stay null, which is how GetNumber and SetNumber find the member a row
// belongs to.
template <class T>
TRecordField<T> Field(std::string_view name, uint32_t offset, int32_t T::*member, bool computed = false) {
  TRecordField<T> f{name, offset, TFieldKind::Int32, computed};
  f.Int = member;
  return f;
}
template <class T>
TRecordField<T> Field(std::string_view name, uint32_t offset, uint32_t T::*member) {
  TRecordField<T> f{name, offset, TFieldKind::UInt32, false};
  f.UInt = member;
  return f;
}
// A uint8_t member may be a Flag or a Byte, so the kind cannot follow from the type and the row
// has to give it.
template <class T>
TRecordField<T> Field(std::string_view name, uint32_t offset, uint8_t T::*member, TFieldKind kind) {
  TRecordField<T> f{name, offset, kind, false};
  f.Small = member;
  return f;
}
// For a text the kind decides both the bytes the field occupies and the longest text it accepts:
// Char5 takes 5 bytes, Str252 takes 252 and Str8 takes 8, the last two counting their length byte.
template <class T>
TRecordField<T> Field(std::string_view name, uint32_t offset, std::string T::*member, TFieldKind kind,
                      bool computed = false) {
  TRecordField<T> f{name, offset, kind, computed};
  f.Text = member;
  return f;
}

using F = TSCFixedSizeInfo;
constexpr bool kComputed = true;
constexpr auto kFlag = TFieldKind::Flag;

// A new row must use bytes that no other row covers and end within the 220 bytes of the record.
// Bytes 130-131, 151-199 and 217-219 belong to no row: decoding skips them and encoding leaves
// them 0, so a record that is decoded and encoded again loses whatever they held.
const TRecordField<F> kFixedFields[] = {
    Field<F>("PackageSize", 0, &F::PackageSize, kComputed),
    Field<F>("Reserved", 4, &F::Reserved),
    Field<F>("PictureCount", 8, &F::PictureCount, kComputed),
    Field<F>("MusicCount", 12, &F::MusicCount, kComputed),
    Field<F>("MaskCount", 16, &F::MaskCount, kComputed),
    Field<F>("Seconds", 20, &F::Seconds),
    Field<F>("DisplayOrder", 24, &F::DisplayOrder),
    Field<F>("PicturesSize", 28, &F::PicturesSize, kComputed),
    Field<F>("BackgroundPackedSize", 32, &F::BackgroundPackedSize, kComputed),
    Field<F>("BackgroundSize", 36, &F::BackgroundSize, kComputed),
    Field<F>("MasksSize", 40, &F::MasksSize, kComputed),
    Field<F>("PreviewSize", 44, &F::PreviewSize, kComputed),
    Field<F>("MusicSize", 48, &F::MusicSize, kComputed),
    Field<F>("StringsSize", 52, &F::StringsSize, kComputed),
    Field<F>("BannerSize", 56, &F::BannerSize, kComputed),
    Field<F>("FlashSize", 60, &F::FlashSize, kComputed),
    Field<F>("ExitBannerPackedSize", 64, &F::ExitBannerPackedSize, kComputed),
    Field<F>("ExitBannerSize", 68, &F::ExitBannerSize, kComputed),
    Field<F>("LogoSize", 72, &F::LogoSize, kComputed),
    Field<F>("LogoPackedSize", 76, &F::LogoPackedSize, kComputed),
    Field<F>("EnterSoundsSize", 80, &F::EnterSoundsSize, kComputed),
    Field<F>("EnterSoundCount", 84, &F::EnterSoundCount, kComputed),
    Field<F>("BackColor1", 88, &F::BackColor1),
    Field<F>("BackColor2", 92, &F::BackColor2),
    Field<F>("GradientStyle", 96, &F::GradientStyle),
    Field<F>("BackPictureMode", 100, &F::BackPictureMode),
    Field<F>("DesktopBackground", 104, &F::DesktopBackground, kFlag),
    Field<F>("RandomColors", 105, &F::RandomColors, kFlag),
    Field<F>("RandomGradient", 106, &F::RandomGradient, kFlag),
    Field<F>("RepaintBackground", 107, &F::RepaintBackground, kFlag),
    Field<F>("Stretch", 108, &F::Stretch),
    Field<F>("Loop", 112, &F::Loop, kFlag),
    Field<F>("Mute", 113, &F::Mute, kFlag),
    Field<F>("ShuffleMelody", 114, &F::ShuffleMelody, kFlag),
    Field<F>("DesktopStart", 115, &F::DesktopStart, kFlag),
    Field<F>("StartWithFirst", 116, &F::StartWithFirst, kFlag),
    Field<F>("MuteVideo", 117, &F::MuteVideo, kFlag),
    Field<F>("AllowOwnPlaylist", 118, &F::AllowOwnPlaylist, kFlag),
    Field<F>("PlayOneRandom", 119, &F::PlayOneRandom, kFlag),
    Field<F>("ExitMouseMove", 120, &F::ExitMouseMove, kFlag),
    Field<F>("ExitMouseButton", 121, &F::ExitMouseButton, kFlag),
    Field<F>("ExitKeyboard", 122, &F::ExitKeyboard, kFlag),
    Field<F>("ExitESC", 123, &F::ExitESC, kFlag),
    Field<F>("DisableTwoMonitors", 124, &F::DisableTwoMonitors, kFlag),
    Field<F>("HideGeneralPage", 125, &F::HideGeneralPage, kFlag),
    Field<F>("HidePositionPage", 126, &F::HidePositionPage, kFlag),
    Field<F>("HideEffectsPage", 127, &F::HideEffectsPage, kFlag),
    Field<F>("HideSoundPage", 128, &F::HideSoundPage, kFlag),
    Field<F>("HideBehaviorPage", 129, &F::HideBehaviorPage, kFlag),
    Field<F>("EffectSpeed", 132, &F::EffectSpeed),
    // The three extensions follow from the file names of the background, exit banner and logo.
    Field<F>("BackPictureExt", 136, &F::BackPictureExt, TFieldKind::Char5, kComputed),
    Field<F>("ExitBannerExt", 141, &F::ExitBannerExt, TFieldKind::Char5, kComputed),
    Field<F>("LogoExt", 146, &F::LogoExt, TFieldKind::Char5, kComputed),
    Field<F>("LogoPosition", 200, &F::LogoPosition),
    Field<F>("LogoMarginX", 204, &F::LogoMarginX),
    Field<F>("LogoMarginY", 208, &F::LogoMarginY),
    Field<F>("LogoTransparentColor", 212, &F::LogoTransparentColor),
    Field<F>("AllowExe", 216, &F::AllowExe, kFlag),
};

using P = TSCPictureEntry;
// Each Str252 takes 252 bytes, so CaptionFont at 40 runs through byte 291 and CaptionStyle starts
// at 292. ItemEffectSpeed at 836 fills the last four of the 840 bytes. Ext ends at byte 16, which
// leaves 17-19 as padding.
const TRecordField<P> kPictureFields[] = {
    Field<P>("Offset", 0, &P::Offset, kComputed),
    Field<P>("Size", 4, &P::Size, kComputed),
    Field<P>("PackedSize", 8, &P::PackedSize, kComputed),
    Field<P>("Ext", 12, &P::Ext, TFieldKind::Char5),
    Field<P>("CaptionAnchor", 20, &P::CaptionAnchor),
    Field<P>("CaptionColor", 24, &P::CaptionColor),
    Field<P>("CaptionX", 28, &P::CaptionX),
    Field<P>("CaptionY", 32, &P::CaptionY),
    Field<P>("CaptionBackColor", 36, &P::CaptionBackColor),
    Field<P>("CaptionFont", 40, &P::CaptionFont, TFieldKind::Str252),
    Field<P>("CaptionStyle", 292, &P::CaptionStyle),
    Field<P>("CaptionSize", 296, &P::CaptionSize),
    Field<P>("CaptionText", 300, &P::CaptionText, TFieldKind::Str252),
    Field<P>("CaptionTransparent", 552, &P::CaptionTransparent),
    Field<P>("CaptionMultiLine", 556, &P::CaptionMultiLine),
    Field<P>("CaptionShadow", 560, &P::CaptionShadow),
    Field<P>("Duration", 564, &P::Duration),
    Field<P>("SizeMode", 568, &P::SizeMode),
    Field<P>("MaskIndex", 572, &P::MaskIndex),
    Field<P>("EnterSoundIndex", 576, &P::EnterSoundIndex),
    Field<P>("PictureFlags", 580, &P::PictureFlags),
    Field<P>("EffectSelection", 584, &P::EffectSelection, TFieldKind::Str252),
    Field<P>("ItemEffectSpeed", 836, &P::ItemEffectSpeed),
};

using M = TSCMaskEntry;
// MaskFormat is a single byte at 12; bytes 13-15 pad the entry to 16.
const TRecordField<M> kMaskFields[] = {
    Field<M>("Offset", 0, &M::Offset, kComputed),
    Field<M>("Size", 4, &M::Size, kComputed),
    Field<M>("PackedSize", 8, &M::PackedSize, kComputed),
    Field<M>("MaskFormat", 12, &M::MaskFormat, TFieldKind::Byte),
};

using S = TSCSoundEntry;
// Sounds keep Ext as Str8, unlike pictures and music: a length byte at 12 and up to seven
// characters through byte 19, the end of the entry. Read as Char5, the length byte would become
// the first character.
const TRecordField<S> kSoundFields[] = {
    Field<S>("Offset", 0, &S::Offset, kComputed),
    Field<S>("Size", 4, &S::Size, kComputed),
    Field<S>("PackedSize", 8, &S::PackedSize, kComputed),
    Field<S>("Ext", 12, &S::Ext, TFieldKind::Str8),
};

using Mu = TSCMusicEntry;
// The rows cover only the first 17 of the entry's 840 bytes. The other 823 carry nothing but must
// still be there, because entries follow each other in the directory at steps of the full size.
const TRecordField<Mu> kMusicFields[] = {
    Field<Mu>("Offset", 0, &Mu::Offset, kComputed),
    Field<Mu>("Size", 4, &Mu::Size, kComputed),
    Field<Mu>("PackedSize", 8, &Mu::PackedSize, kComputed),
    Field<Mu>("Ext", 12, &Mu::Ext, TFieldKind::Char5),
};

// Storing byte by byte gives little-endian output on any machine and needs no alignment of p: 840
// (0x348) becomes 48 03 00 00.
void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Kept out of line: inlined into the decoder of a record without texts, GCC warns about the
// string assignment it can never reach.
[[gnu::noinline]] void DecodeText(std::string& text, const uint8_t* p, TFieldKind kind) {
  if (kind == TFieldKind::Char5) {
    // The bound is tested before the byte, so a text that uses all five bytes stops at n = 5
    // without reading the next field. The bytes of "jpg" followed by two zeros give n = 3.
    size_t n = 0;
    while (n < 5 && p[n] != 0) ++n;
    text.assign(reinterpret_cast<const char*>(p), n);
    return;
  }
  // A length byte above the field's capacity would reach into the next field: cut it at the
  // capacity instead.
  size_t n = std::min<size_t>(p[0], TextCapacity(kind));
  // A Str252 whose length byte is 255 yields 251 characters, ending where the field ends. A NUL
  // among them is kept, since the length alone decides.
  text.assign(reinterpret_cast<const char*>(p + 1), n);
}

// Writes only the text itself and counts on the field being zero beforehand, as EncodeRecord
// leaves it: for a Char5 shorter than five bytes those zeros are what ends the text on reading.
// The fit check has to come first because the copies below have no bound of their own.
void EncodeText(uint8_t* p, TFieldKind kind, std::string_view name, const std::string& text) {
  if (!FitsTextField(kind, text))
    throw std::length_error("text does not fit the field " + std::string(name));
  if (kind == TFieldKind::Char5) {
    std::memcpy(p, text.data(), text.size());
  } else {
    // The check above keeps the size at 251 or less, so the cast to one byte loses nothing.
    p[0] = uint8_t(text.size());
    std::memcpy(p + 1, text.data(), text.size());
  }
}

template <class T>
T DecodeRecord(std::span<const uint8_t> bytes, std::span<const TRecordField<T>> fields, size_t size) {
  // This single check covers the reads below as long as each row lies within `size`. Bytes after
  // the record are ignored.
  if (bytes.size() < size) throw std::length_error("record truncated");
  T record{};
  for (const auto& f : fields) {
    const uint8_t* p = bytes.data() + f.Offset;
    switch (f.Kind) {
      // The same 32 bits are taken as signed, so FF FF FF FF becomes -1.
      case TFieldKind::Int32: record.*f.Int = static_cast<int32_t>(ReadLe32(p)); break;
      case TFieldKind::UInt32: record.*f.UInt = ReadLe32(p); break;
      case TFieldKind::Flag:
      case TFieldKind::Byte: record.*f.Small = p[0]; break;
      // Kinds without a case are treated as text. A new numeric kind needs its own case here and
      // in EncodeRecord, or it would go through a null Text pointer.
      default: DecodeText(record.*f.Text, p, f.Kind); break;
    }
  }
  return record;
}

// The inverse of DecodeRecord. N has to be the full record size, since p is formed from the row's
// Offset without a bounds check.
template <class T, size_t N>
std::array<uint8_t, N> EncodeRecord(const T& record, std::span<const TRecordField<T>> fields) {
  // The zero fill supplies the padding between fields and the unused tail of short texts.
  std::array<uint8_t, N> bytes{};
  for (const auto& f : fields) {
    uint8_t* p = bytes.data() + f.Offset;
    switch (f.Kind) {
      case TFieldKind::Int32: WriteU32(p, static_cast<uint32_t>(record.*f.Int)); break;
      case TFieldKind::UInt32: WriteU32(p, record.*f.UInt); break;
      case TFieldKind::Flag:
      // The byte goes out unchanged: a flag read as 2 is written as 2, not normalised to 1.
      case TFieldKind::Byte: p[0] = record.*f.Small; break;
      default: EncodeText(p, f.Kind, f.Name, record.*f.Text); break;
    }
  }
  return bytes;
}

}  // namespace

// These spans view arrays with static storage, so they and the rows found through them stay valid
// for the whole run.
std::span<const TRecordField<TSCFixedSizeInfo>> FixedSizeInfoFields() { return kFixedFields; }
std::span<const TRecordField<TSCPictureEntry>> PictureEntryFields() { return kPictureFields; }
std::span<const TRecordField<TSCMaskEntry>> MaskEntryFields() { return kMaskFields; }
std::span<const TRecordField<TSCSoundEntry>> SoundEntryFields() { return kSoundFields; }
std::span<const TRecordField<TSCMusicEntry>> MusicEntryFields() { return kMusicFields; }

// Only Int32 reaches below zero; text kinds get 0 here and in FieldMaximum, an empty range.
int64_t FieldMinimum(TFieldKind kind) {
  return kind == TFieldKind::Int32 ? std::numeric_limits<int32_t>::min() : 0;
}

int64_t FieldMaximum(TFieldKind kind) {
  switch (kind) {
    case TFieldKind::Int32: return std::numeric_limits<int32_t>::max();
    case TFieldKind::UInt32: return std::numeric_limits<uint32_t>::max();
    // A flag accepts up to 255 and not just 1, because any nonzero byte counts as true.
    case TFieldKind::Flag:
    case TFieldKind::Byte: return 255;
    default: return 0;
  }
}

// Str252 takes 251 bytes but not 252, and Char5 takes all five. A numeric kind has capacity 0, so
// only an empty text passes for it.
bool FitsTextField(TFieldKind kind, std::string_view text) {
  if (text.size() > TextCapacity(kind)) return false;
  // A NUL inside a char[5] would end the text early when it is read back.
  return kind != TFieldKind::Char5 || text.find('\0') == std::string_view::npos;
}

// A span shorter than the record throws std::length_error here and in the decoders below, not
// TPackageError, so a caller that catches only the latter must check the size first.
TSCFixedSizeInfo DecodeFixedSizeInfo(std::span<const uint8_t> bytes) {
  return DecodeRecord<TSCFixedSizeInfo>(bytes, FixedSizeInfoFields(), kFixedSizeInfoSize);
}
std::array<uint8_t, kFixedSizeInfoSize> EncodeFixedSizeInfo(const TSCFixedSizeInfo& info) {
  return EncodeRecord<TSCFixedSizeInfo, kFixedSizeInfoSize>(info, FixedSizeInfoFields());
}
TSCPictureEntry DecodePictureEntry(std::span<const uint8_t> bytes) {
  return DecodeRecord<TSCPictureEntry>(bytes, PictureEntryFields(), kPictureEntrySize);
}
std::array<uint8_t, kPictureEntrySize> EncodePictureEntry(const TSCPictureEntry& entry) {
  return EncodeRecord<TSCPictureEntry, kPictureEntrySize>(entry, PictureEntryFields());
}
TSCMaskEntry DecodeMaskEntry(std::span<const uint8_t> bytes) {
  return DecodeRecord<TSCMaskEntry>(bytes, MaskEntryFields(), kMaskEntrySize);
}
std::array<uint8_t, kMaskEntrySize> EncodeMaskEntry(const TSCMaskEntry& entry) {
  return EncodeRecord<TSCMaskEntry, kMaskEntrySize>(entry, MaskEntryFields());
}
TSCSoundEntry DecodeSoundEntry(std::span<const uint8_t> bytes) {
  return DecodeRecord<TSCSoundEntry>(bytes, SoundEntryFields(), kSoundEntrySize);
}
std::array<uint8_t, kSoundEntrySize> EncodeSoundEntry(const TSCSoundEntry& entry) {
  return EncodeRecord<TSCSoundEntry, kSoundEntrySize>(entry, SoundEntryFields());
}
TSCMusicEntry DecodeMusicEntry(std::span<const uint8_t> bytes) {
  return DecodeRecord<TSCMusicEntry>(bytes, MusicEntryFields(), kMusicEntrySize);
}
std::array<uint8_t, kMusicEntrySize> EncodeMusicEntry(const TSCMusicEntry& entry) {
  return EncodeRecord<TSCMusicEntry, kMusicEntrySize>(entry, MusicEntryFields());
}

// Writes the strings in index order with no directory, so a string's place in the array is its
// only identity. An empty one still takes its two length bytes, which makes the smallest block 18
// * 2 = 36 bytes.
std::vector<uint8_t> EncodePackageStrings(const TSCVarSizeInfo& strings) {
  std::vector<uint8_t> bytes;
  for (const std::string& s : strings.Strings) {
    if (s.size() > size_t(kMaxPackageStringLength))
      throw std::length_error("a package text is longer than 65535 bytes");
    // The length goes low byte first: 300 (0x12C) is stored as 2C 01.
    bytes.push_back(uint8_t(s.size()));
    bytes.push_back(uint8_t(s.size() >> 8));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  return bytes;
}

// Walks the block once, string by string, since the start of each is known only from the lengths
// before it. Bytes left after the last string are ignored.
TSCVarSizeInfo DecodePackageStrings(std::span<const uint8_t> bytes) {
  TSCVarSizeInfo strings;
  size_t pos = 0;
  for (int i = 0; i < kPackageStringCount; ++i) {
    // pos never passes bytes.size(), because both checks run before pos moves; so this unsigned
    // subtraction cannot wrap around.
    if (bytes.size() - pos < 2) throw TPackageError("the texts run past their block");
    size_t length = size_t(bytes[pos]) | size_t(bytes[pos + 1]) << 8;
    pos += 2;
    // Comparing with what is left avoids adding an unchecked length to pos: a length of 5 with 3
    // bytes left is refused here.
    if (bytes.size() - pos < length) throw TPackageError("the texts run past their block");
    strings.Strings[i].assign(reinterpret_cast<const char*>(bytes.data() + pos), length);
    pos += length;
  }
  return strings;
}

}  // namespace saver
