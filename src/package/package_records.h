#pragma once
// The records of the content package appended to the program file, with their exact byte layouts.
// Every record is described once, field by field, in a table (name, offset, kind, member): the
// decoder, the encoder, the inspector's JSON and the manifest of the authoring tool all walk the
// same table, so a field cannot be laid out one way and named another.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace saver {

inline constexpr std::string_view kPackageMagic = "Kovaltrine";
inline constexpr int kPackageMagicSize = 10;
inline constexpr int kFixedSizeInfoSize = 220;
inline constexpr int kPackageTailSize = kFixedSizeInfoSize + kPackageMagicSize;  // 230
inline constexpr int kPictureEntrySize = 840;
inline constexpr int kMaskEntrySize = 16;
inline constexpr int kSoundEntrySize = 20;
inline constexpr int kMusicEntrySize = 840;
inline constexpr int kPackageStringCount = 18;
inline constexpr int kMaxPackageStringLength = 0xFFFF;
// The colour value that stands for "no colour".
inline constexpr int32_t kNoColor = 0x1FFFFFFF;

// A package that cannot be read: missing magic, truncated, or sizes that contradict the file.
class TPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSCFixedSizeInfo {
  int32_t PackageSize = 0;
  int32_t Reserved = 0;
  int32_t PictureCount = 0;
  int32_t MusicCount = 0;
  int32_t MaskCount = 0;
  int32_t Seconds = 0;
  int32_t DisplayOrder = 0;
  int32_t PicturesSize = 0;
  int32_t BackgroundPackedSize = 0;
  int32_t BackgroundSize = 0;
  int32_t MasksSize = 0;
  int32_t PreviewSize = 0;
  int32_t MusicSize = 0;
  int32_t StringsSize = 0;
  int32_t BannerSize = 0;
  int32_t FlashSize = 0;
  int32_t ExitBannerPackedSize = 0;
  int32_t ExitBannerSize = 0;
  int32_t LogoSize = 0;
  int32_t LogoPackedSize = 0;
  int32_t EnterSoundsSize = 0;
  int32_t EnterSoundCount = 0;
  int32_t BackColor1 = 0;
  int32_t BackColor2 = 0;
  int32_t GradientStyle = 0;
  int32_t BackPictureMode = 0;
  uint8_t DesktopBackground = 0;
  uint8_t RandomColors = 0;
  uint8_t RandomGradient = 0;
  uint8_t RepaintBackground = 0;
  uint32_t Stretch = 0;
  uint8_t Loop = 0;
  uint8_t Mute = 0;
  uint8_t ShuffleMelody = 0;
  uint8_t DesktopStart = 0;
  uint8_t StartWithFirst = 0;
  uint8_t MuteVideo = 0;
  uint8_t AllowOwnPlaylist = 0;
  uint8_t PlayOneRandom = 0;
  uint8_t ExitMouseMove = 0;
  uint8_t ExitMouseButton = 0;
  uint8_t ExitKeyboard = 0;
  uint8_t ExitESC = 0;
  uint8_t DisableTwoMonitors = 0;
  uint8_t HideGeneralPage = 0;
  uint8_t HidePositionPage = 0;
  uint8_t HideEffectsPage = 0;
  uint8_t HideSoundPage = 0;
  uint8_t HideBehaviorPage = 0;
  int32_t EffectSpeed = 0;
  std::string BackPictureExt;  // char[5]
  std::string ExitBannerExt;   // char[5]
  std::string LogoExt;         // char[5]
  int32_t LogoPosition = 0;
  int32_t LogoMarginX = 0;
  int32_t LogoMarginY = 0;
  int32_t LogoTransparentColor = 0;
  uint8_t AllowExe = 0;
};

struct TSCPictureEntry {
  int32_t Offset = 0;  // relative to the package start
  int32_t Size = 0;
  int32_t PackedSize = 0;
  std::string Ext;  // char[5]
  int32_t CaptionAnchor = 0;
  int32_t CaptionColor = 0;
  int32_t CaptionX = 0;
  int32_t CaptionY = 0;
  int32_t CaptionBackColor = 0;
  std::string CaptionFont;  // str252
  int32_t CaptionStyle = 0;
  int32_t CaptionSize = 0;
  std::string CaptionText;  // str252
  int32_t CaptionTransparent = 0;
  int32_t CaptionMultiLine = 0;
  int32_t CaptionShadow = 0;
  int32_t Duration = 0;
  int32_t SizeMode = 0;
  int32_t MaskIndex = 0;
  int32_t EnterSoundIndex = 0;
  int32_t PictureFlags = 0;
  std::string EffectSelection;  // str252
  int32_t ItemEffectSpeed = 0;
};

struct TSCMaskEntry {
  int32_t Offset = 0;  // relative to the package start
  int32_t Size = 0;
  int32_t PackedSize = 0;
  uint8_t MaskFormat = 0;  // 0 bitmap, 1 PNG, other GIF
};

struct TSCSoundEntry {
  int32_t Offset = 0;  // relative to the package start
  int32_t Size = 0;
  int32_t PackedSize = 0;
  std::string Ext;  // str8
};

struct TSCMusicEntry {
  int32_t Offset = 0;  // relative to the start of the music block, unlike every other entry
  int32_t Size = 0;
  int32_t PackedSize = 0;
  std::string Ext;  // char[5]
};

// The 18 texts of the package, raw 8-bit bytes in the system code page.
struct TSCVarSizeInfo {
  std::array<std::string, kPackageStringCount> Strings;
};

// Indices of the texts that have a use.
inline constexpr int kStringSaverName = 0;
inline constexpr int kStringAboutText = 1;
inline constexpr int kStringWebPage = 2;
inline constexpr int kStringF1Address = 10;
inline constexpr int kStringExitAddress = 11;
inline constexpr int kStringBannerAddress = 12;
inline constexpr int kStringExitBannerAddress = 13;
inline constexpr int kStringEffectSelection = 16;
inline constexpr int kStringTranslations = 17;

// ---- Field tables ----------------------------------------------------------------------------

enum class TFieldKind : uint8_t {
  Int32,
  UInt32,
  Flag,    // uint8, 0 false, anything else true
  Byte,    // uint8 number
  Char5,   // up to 5 bytes, NUL-padded, no terminator when all 5 are used
  Str252,  // length byte (0..251) then the characters
  Str8,    // length byte (0..7) then the characters
};

template <class TRecord>
struct TRecordField {
  std::string_view Name;
  uint32_t Offset = 0;
  TFieldKind Kind = TFieldKind::Int32;
  // Sizes, counts and positions: the authoring tool computes them; a manifest may not set them.
  bool Computed = false;
  int32_t TRecord::*Int = nullptr;
  uint32_t TRecord::*UInt = nullptr;
  uint8_t TRecord::*Small = nullptr;
  std::string TRecord::*Text = nullptr;
};

// Number of bytes a text field holds (its capacity), 0 for numeric kinds.
constexpr size_t TextCapacity(TFieldKind kind) {
  switch (kind) {
    case TFieldKind::Char5: return 5;
    case TFieldKind::Str252: return 251;
    case TFieldKind::Str8: return 7;
    default: return 0;
  }
}
constexpr bool IsTextKind(TFieldKind kind) { return TextCapacity(kind) > 0; }

std::span<const TRecordField<TSCFixedSizeInfo>> FixedSizeInfoFields();
std::span<const TRecordField<TSCPictureEntry>> PictureEntryFields();
std::span<const TRecordField<TSCMaskEntry>> MaskEntryFields();
std::span<const TRecordField<TSCSoundEntry>> SoundEntryFields();
std::span<const TRecordField<TSCMusicEntry>> MusicEntryFields();

template <class TRecord>
const TRecordField<TRecord>* FindField(std::span<const TRecordField<TRecord>> fields,
                                       std::string_view name) {
  for (const auto& field : fields)
    if (field.Name == name) return &field;
  return nullptr;
}

// Numeric value of a numeric field, whatever its width.
template <class TRecord>
int64_t GetNumber(const TRecord& record, const TRecordField<TRecord>& field) {
  if (field.Int) return record.*field.Int;
  if (field.UInt) return record.*field.UInt;
  if (field.Small) return record.*field.Small;
  return 0;
}
// Stores a number the caller has checked against the field's range.
template <class TRecord>
void SetNumber(TRecord& record, const TRecordField<TRecord>& field, int64_t value) {
  if (field.Int) record.*field.Int = static_cast<int32_t>(value);
  if (field.UInt) record.*field.UInt = static_cast<uint32_t>(value);
  if (field.Small) record.*field.Small = static_cast<uint8_t>(value);
}
// Smallest and largest value a numeric field stores.
int64_t FieldMinimum(TFieldKind kind);
int64_t FieldMaximum(TFieldKind kind);

// ---- Decoding and encoding -------------------------------------------------------------------
// Decoders read exactly the record's size from `bytes` (which must hold at least that many).
// Encoders write padding and unused bytes as 0 and throw std::length_error for a text its field
// cannot hold (too long, or a NUL inside a char[5]).

TSCFixedSizeInfo DecodeFixedSizeInfo(std::span<const uint8_t> bytes);
std::array<uint8_t, kFixedSizeInfoSize> EncodeFixedSizeInfo(const TSCFixedSizeInfo& info);
TSCPictureEntry DecodePictureEntry(std::span<const uint8_t> bytes);
std::array<uint8_t, kPictureEntrySize> EncodePictureEntry(const TSCPictureEntry& entry);
TSCMaskEntry DecodeMaskEntry(std::span<const uint8_t> bytes);
std::array<uint8_t, kMaskEntrySize> EncodeMaskEntry(const TSCMaskEntry& entry);
TSCSoundEntry DecodeSoundEntry(std::span<const uint8_t> bytes);
std::array<uint8_t, kSoundEntrySize> EncodeSoundEntry(const TSCSoundEntry& entry);
TSCMusicEntry DecodeMusicEntry(std::span<const uint8_t> bytes);
std::array<uint8_t, kMusicEntrySize> EncodeMusicEntry(const TSCMusicEntry& entry);

// The texts block: for each string a uint16 length and its bytes. Decoding throws TPackageError
// when a string runs past the end of `bytes`.
std::vector<uint8_t> EncodePackageStrings(const TSCVarSizeInfo& strings);
TSCVarSizeInfo DecodePackageStrings(std::span<const uint8_t> bytes);

// Whether `text` fits a text field of this kind.
bool FitsTextField(TFieldKind kind, std::string_view text);

}  // namespace saver
