/*
 * Turns the TOML text of a manifest into a TManifest and reports what it refuses as a
 * TManifestError with the line at fault. ParseManifest starts from the defaults, sends each
 * top-level entry to the parser for its shape, and ends with the checks that need the whole text,
 * such as indexes into other groups. The fixed record and the entries of the groups share one
 * path: AssignFields looks a key up in the record's field table, and AssignField checks the value
 * and stores it. File paths are resolved against the base folder but the files are left unopened,
 * except a mask whose format has to be detected.
 */
#include "package/manifest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <type_traits>

#include "package/display_values.h"
#include "package/file_reasons.h"
#include "package/manifest_values.h"
#include "platform/font.h"
#include "package/toml_reader.h"
#include "text/windows1252.h"
#include "text/file_names.h"

namespace saver {
namespace {

constexpr std::string_view kFileKey = "file";
constexpr std::string_view kPackedKey = "packed";
constexpr std::string_view kUprightKey = "upright";
constexpr std::string_view kEffectSelectionKey = "EffectSelection";

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

void ExpectKind(const TTomlEntry& e, TTomlKind kind) {
  if (e.Value.Kind != kind)
    throw TManifestError(e.Value.Line, Quoted(e.Key) + " must be " + std::string(DescribeTomlKind(kind)) +
                                           ", not " + std::string(DescribeTomlKind(e.Value.Kind)));
}

// A manifest text as package bytes.
std::string EncodeText(const TTomlValue& value, std::string_view what) {
  // EncodeWindows1252 is given only the text, so the line and the name of the value are added to
  // its error here.
  try {
    return EncodeWindows1252(value.Text);
  } catch (const TEncodingError& error) {
    throw TManifestError(value.Line, std::string(what) + ": " + error.what());
  }
}

// What the parse carries from value to value.
struct TParseContext {
  // Relative paths in the manifest are taken from this folder.
  std::filesystem::path BaseDir;
  // May be empty; effects can then be given by number only.
  TEffectLookup EffectByName;
};

// A list of effects as an effect selection: one character per effect, its code the effect's
// number. Each effect is given by its number or, where the caller knows them, by its name.
std::string EffectList(const TTomlValue& array, std::string_view what, const TParseContext& context) {
  std::string selection;
  for (const TTomlValue& item : array.Items) {
    // An item that is neither a number nor a name that can be looked up keeps -1 and goes on to
    // the range check below. A number found by name passes through the same check.
    int64_t number = -1;
    if (item.Kind == TTomlKind::Integer) {
      number = item.Integer;
    } else if (item.Kind == TTomlKind::String && context.EffectByName) {
      const std::optional<int32_t> named = context.EffectByName(item.Text);
      if (!named) throw TManifestError(item.Line, std::string(what) + ": no effect is named " + Quoted(item.Text));
      number = *named;
    }
    if (number < kFirstEffect || number > kLastEffect)
      throw TManifestError(item.Line, std::string(what) + ": effects are numbers from " + std::to_string(kFirstEffect) +
                                          " to " + std::to_string(kLastEffect) +
                                          (context.EffectByName ? " or effect names" : ""));
    // The number itself becomes the byte, so effect 17 is stored as 0x11 and not as the digits
    // "17". These bytes do not go through the Windows-1252 encoder.
    selection += char(number);
  }
  return selection;
}

// Integers other than 0 and 1 are refused, not taken as true.
bool ParseFlag(const TTomlEntry& e) {
  if (e.Value.Kind == TTomlKind::Boolean) return e.Value.Boolean;
  if (e.Value.Kind == TTomlKind::Integer && (e.Value.Integer == 0 || e.Value.Integer == 1)) return e.Value.Integer == 1;
  throw TManifestError(e.Value.Line, Quoted(e.Key) + " takes true/false or 0/1");
}

// Stores one value by the kind of its field: flag, number or text. Each check comes before the
// store, so a refused value leaves the record as it was.
template <class TRecord>
void AssignField(TRecord& record, const TRecordField<TRecord>& field, const TTomlEntry& e,
                 const TParseContext& context) {
  if (field.Kind == TFieldKind::Flag) {
    SetNumber(record, field, ParseFlag(e) ? 1 : 0);
    return;
  }
  if (!IsTextKind(field.Kind)) {
    ExpectKind(e, TTomlKind::Integer);
    int64_t value = e.Value.Integer;
    // System colour codes are known by their unsigned form (0x8000000F); they are stored signed.
    if (IsColourField(field.Name) && value > INT32_MAX && value <= UINT32_MAX) value = int32_t(uint32_t(value));
    const int64_t low = FieldMinimum(field.Kind), high = FieldMaximum(field.Kind);
    if (value < low || value > high)
      throw TManifestError(e.Value.Line, Quoted(e.Key) + " = " + std::to_string(e.Value.Integer) +
                                             " is out of range (" + std::to_string(low) + " to " +
                                             std::to_string(high) + ")");
    // The range only covers what the field's type can hold; this check depends on the field's
    // name.
    if (std::optional<std::string> why = CheckFieldValue(field.Name, value))
      throw TManifestError(e.Value.Line, Quoted(e.Key) + " = " + std::to_string(e.Value.Integer) + ": " + *why);
    SetNumber(record, field, value);
    return;
  }
  std::string text;
  // This field takes a list of effects as well as a string. A list is already in package bytes, so
  // only the string is encoded.
  if (field.Name == kEffectSelectionKey && e.Value.Kind == TTomlKind::Array) {
    text = EffectList(e.Value, e.Key, context);
  } else {
    ExpectKind(e, TTomlKind::String);
    text = EncodeText(e.Value, e.Key);
  }
  // The length is checked after encoding because the capacity counts package bytes, not the UTF-8
  // bytes of the manifest.
  if (!FitsTextField(field.Kind, text)) {
    // A text that is short enough and still does not fit is reported as holding a NUL.
    const bool nul = text.size() <= TextCapacity(field.Kind);
    throw TManifestError(e.Value.Line, Quoted(e.Key) + (nul ? " cannot hold a NUL character"
                                                            : " holds at most " + std::to_string(TextCapacity(field.Kind)) +
                                                                  " bytes, the text has " + std::to_string(text.size())));
  }
  record.*field.Text = std::move(text);
}

// Finds the field for the key and refuses unknown and computed ones before any value is looked at.
// `where` names the table in the message.
template <class TRecord>
void AssignFields(TRecord& record, std::span<const TRecordField<TRecord>> fields, const TTomlEntry& e,
                  std::string_view where, const TParseContext& context) {
  const TRecordField<TRecord>* field = FindField(fields, e.Key);
  if (!field) throw TManifestError(e.Line, "unknown key " + Quoted(e.Key) + " in " + std::string(where));
  if (field->Computed)
    throw TManifestError(e.Line, Quoted(e.Key) + " is computed when the package is built and cannot be set");
  AssignField(record, *field, e, context);
}

TManifestFile ParseFilePath(const TTomlEntry& e, const std::filesystem::path& baseDir) {
  ExpectKind(e, TTomlKind::String);
  // An empty path must not get through: joined to the base folder it would name the folder itself,
  // and in TManifest an empty Path means that no file was given.
  if (e.Value.Text.empty()) throw TManifestError(e.Value.Line, Quoted(e.Key) + " is an empty path");
  TManifestFile file;
  // An absolute path in the manifest replaces the base folder altogether, as the / operator of
  // std::filesystem does.
  file.Path = baseDir / PathFromUtf8(e.Value.Text);
  file.Line = e.Value.Line;
  return file;
}

// The extension of a file name, with its dot, as package bytes that must fit `kind`.
std::string ExtensionOf(const TManifestFile& file, TFieldKind kind, std::string_view field, bool canSet) {
  // A name without a dot, or one whose only dot is the first character, such as ".bmp", has an
  // empty extension.
  const std::u8string ext8 = file.Path.extension().u8string();
  std::string ext;
  try {
    ext = EncodeWindows1252(std::string(ext8.begin(), ext8.end()));
  } catch (const TEncodingError& error) {
    throw TManifestError(file.Line, "the extension of the file name: " + std::string(error.what()));
  }
  // `canSet` adds the hint to set Ext, which helps only where the table has such a key.
  if (!FitsTextField(kind, ext))
    throw TManifestError(file.Line, "the extension " + Quoted(ext) + " does not fit " + std::string(field) +
                                        " (at most " + std::to_string(TextCapacity(kind)) + " bytes)" +
                                        (canSet ? "; set Ext" : ""));
  return ext;
}

// The entry fields a [[group]] table sets, with their lines.
using TGivenKeys = std::vector<std::pair<std::string, int>>;

// Walks one [[group]] table: `file`, `packed`, `upright` for pictures, and the entry's own fields.
template <class TItem, class TRecord>
TItem ParseItem(const TTomlValue& table, std::span<const TRecordField<TRecord>> fields, const TRecord& defaults,
                std::string_view group, const TParseContext& context, TGivenKeys& given) {
  TItem item{};
  item.Entry = defaults;
  bool haveFile = false;
  for (const TTomlEntry& e : table.Entries) {
    if (e.Key == kFileKey) {
      // ParseFilePath returns a fresh TManifestFile, so a `packed` that stood before `file` in the
      // table would be lost without this copy. The two keys can therefore come in either order.
      const bool packed = item.File.Packed;
      item.File = ParseFilePath(e, context.BaseDir);
      item.File.Packed = packed;
      haveFile = true;
    } else if (e.Key == kPackedKey) {
      item.File.Packed = ParseFlag(e);
    } else if constexpr (std::is_same_v<TItem, TManifestPicture>) {
      // Only pictures know this key. In the other groups it goes to AssignFields like any other
      // name.
      if (e.Key == kUprightKey) {
        item.Upright = ParseFlag(e);
        continue;
      }
      AssignFields(item.Entry, fields, e, "[[" + std::string(group) + "]]", context);
      // The caller uses this list to tell a key that was set from one left at its default, even
      // when both hold the same value.
      given.emplace_back(e.Key, e.Value.Line);
    } else {
      AssignFields(item.Entry, fields, e, "[[" + std::string(group) + "]]", context);
      given.emplace_back(e.Key, e.Value.Line);
    }
  }
  // Tested after the whole table has been read, since `file` may stand anywhere in it.
  if (!haveFile) throw TManifestError(table.Line, "this [[" + std::string(group) + "]] entry has no \"file\"");
  return item;
}

// The line that set `key`, or 0 when the table leaves it at its default.
int Given(const TGivenKeys& keys, std::string_view key) {
  for (const auto& [name, line] : keys)
    if (name == key) return line;
  return 0;
}

// An ordinary array such as pictures = [] has the same kind as [[pictures]] tables, so the
// TableArray mark is tested as well.
const TTomlValue& TablesOf(const TTomlEntry& e) {
  if (e.Value.Kind != TTomlKind::Array || !e.Value.TableArray)
    throw TManifestError(e.Line, Quoted(e.Key) + " must be written as [[" + e.Key + "]] tables");
  return e.Value;
}

// The position in the list decides which string is set. A shorter list leaves the remaining
// strings as they were.
void ParseStrings(const TTomlEntry& e, TSCVarSizeInfo& strings, const TParseContext& context) {
  ExpectKind(e, TTomlKind::Array);
  // The error points at the first text too many, whose index equals the allowed count.
  if (e.Value.Items.size() > size_t(kPackageStringCount))
    throw TManifestError(e.Value.Items[kPackageStringCount].Line,
                         "\"strings\" holds at most " + std::to_string(kPackageStringCount) + " texts");
  for (size_t i = 0; i < e.Value.Items.size(); ++i) {
    const TTomlValue& item = e.Value.Items[i];
    const std::string what = "string " + std::to_string(i);
    std::string text;
    if (i == size_t(kStringEffectSelection) && item.Kind == TTomlKind::Array) {
      text = EffectList(item, what, context);
    } else {
      if (item.Kind != TTomlKind::String)
        throw TManifestError(item.Line, what + " must be a string" +
                                            (i == size_t(kStringEffectSelection) ? " or a list of effects" : ""));
      text = EncodeText(item, what);
    }
    // Measured after encoding: an accented letter such as é takes two bytes in the manifest but
    // one in the package.
    if (text.size() > size_t(kMaxPackageStringLength))
      throw TManifestError(item.Line, what + " is longer than 65535 bytes");
    strings.Strings[i] = std::move(text);
  }
}

}  // namespace

// Gives the values for keys that [fixed] leaves out. Fields not named here keep the initial values
// of the struct.
TSCFixedSizeInfo DefaultFixedSizeInfo() {
  TSCFixedSizeInfo info;
  info.Seconds = 5;
  info.EffectSpeed = 4;
  info.GradientStyle = 1;
  info.LogoTransparentColor = kNoColor;
  info.Loop = 1;
  info.ExitMouseMove = 1;
  info.ExitMouseButton = 1;
  info.ExitKeyboard = 1;
  return info;
}

TSCPictureEntry DefaultPictureEntry() {
  TSCPictureEntry entry;
  entry.Duration = -1;
  entry.SizeMode = -1;
  // The two indexes must start at -1, which means none. A 0 would point at the first mask or
  // sound, and ParseManifest would refuse it in a manifest that has none.
  entry.MaskIndex = -1;
  entry.EnterSoundIndex = -1;
  entry.ItemEffectSpeed = -1;
  // A caption given only its text is readable on any picture: bold white letters with a shadow,
  // no box, centred near the bottom edge.
  entry.CaptionAnchor = int32_t(TAnchor::BottomCentre);
  entry.CaptionY = 32;
  entry.CaptionColor = 0x00FFFFFF;
  entry.CaptionSize = 28;
  entry.CaptionStyle = kFontBold;
  entry.CaptionShadow = 1;
  entry.CaptionTransparent = 1;
  return entry;
}

TManifest DefaultManifest() {
  TManifest manifest;
  manifest.Fixed = DefaultFixedSizeInfo();
  return manifest;
}

// Gives 0 for a bitmap, 1 for PNG and 2 for GIF. The first bytes decide and the extension is only
// a fallback, so a PNG file named mask.bmp gives 1.
uint8_t DetectMaskFormat(const std::filesystem::path& file, int line) {
  // Cleared so that a code left by an earlier call cannot be taken for the reason of this failure.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  // On some systems a folder can be opened as a stream, so the open alone does not prove that
  // there is a file to read.
  if (!in || !std::filesystem::is_regular_file(file)) throw TManifestError(line, FileFailure("cannot read", file));
  char head[4] = {};
  in.read(head, sizeof head);
  // Only the bytes really read are compared, so a file shorter than four bytes cannot match the
  // longer signatures and goes on to its extension.
  const std::string_view magic(head, size_t(in.gcount()));
  if (magic.substr(0, 2) == "BM") return 0;
  if (magic == "\x89PNG") return 1;
  if (magic == "GIF8") return 2;
  std::string ext = file.extension().string();
  // The parameter is unsigned because std::tolower is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".bmp" || ext == ".dib") return 0;
  if (ext == ".png") return 1;
  if (ext == ".gif") return 2;
  throw TManifestError(line, "cannot tell the format of " + file.string() + "; set MaskFormat");
}

TManifest ParseManifest(std::string_view text, const std::filesystem::path& baseDir,
                        const TEffectLookup& effectByName) {
  const TParseContext context{baseDir, effectByName};
  TTomlValue root;
  try {
    // Syntax errors are turned into TManifestError, so the caller meets them in the same form as
    // errors of content.
    root = ParseToml(text);
  } catch (const TTomlError& error) {
    throw TManifestError(error.Line, error.what());
  }
  TManifest m = DefaultManifest();
  // Top-level keys that name a single file, each with the member that receives it.
  const std::pair<std::string_view, TManifestFile TManifest::*> singles[] = {
      {"flash", &TManifest::Flash},           {"preview", &TManifest::Preview}, {"banner", &TManifest::Banner},
      {"exit_banner", &TManifest::ExitBanner}, {"logo", &TManifest::Logo},       {"background", &TManifest::Background},
  };
  // Entries are taken in the order of the text, so [[pictures]] may stand before the [[masks]] and
  // [[sounds]] they refer to. Their indexes are therefore checked only after this loop.
  for (const TTomlEntry& e : root.Entries) {
    if (e.Key == "strings") {
      ParseStrings(e, m.Strings, context);
    } else if (e.Key == "fixed") {
      ExpectKind(e, TTomlKind::Table);
      for (const TTomlEntry& field : e.Value.Entries) AssignFields(m.Fixed, FixedSizeInfoFields(), field, "[fixed]", context);
    } else if (e.Key == "pictures") {
      for (const TTomlValue& table : TablesOf(e).Items) {
        TGivenKeys given;
        auto item = ParseItem<TManifestPicture>(table, PictureEntryFields(), DefaultPictureEntry(), "pictures", context, given);
        // The extension comes from the file name only when the key is absent. An Ext set to an
        // empty string counts as given and is kept.
        if (!Given(given, "Ext")) item.Entry.Ext = ExtensionOf(item.File, TFieldKind::Char5, "Ext", true);
        // The lines are kept for the index checks after the loop, when the table itself is no
        // longer at hand.
        item.MaskIndexLine = Given(given, "MaskIndex");
        item.EnterSoundIndexLine = Given(given, "EnterSoundIndex");
        m.Pictures.push_back(std::move(item));
      }
    } else if (e.Key == "masks") {
      for (const TTomlValue& table : TablesOf(e).Items) {
        TGivenKeys given;
        auto item = ParseItem<TManifestMask>(table, MaskEntryFields(), TSCMaskEntry{}, "masks", context, given);
        // The mask file is opened here, so it must already exist when the manifest is parsed,
        // unless MaskFormat is set.
        if (!Given(given, "MaskFormat")) item.Entry.MaskFormat = DetectMaskFormat(item.File.Path, item.File.Line);
        m.Masks.push_back(std::move(item));
      }
    } else if (e.Key == "sounds") {
      for (const TTomlValue& table : TablesOf(e).Items) {
        TGivenKeys given;
        auto item = ParseItem<TManifestSound>(table, SoundEntryFields(), TSCSoundEntry{}, "sounds", context, given);
        if (!Given(given, "Ext")) item.Entry.Ext = ExtensionOf(item.File, TFieldKind::Str8, "Ext", true);
        m.Sounds.push_back(std::move(item));
      }
    } else if (e.Key == "music") {
      for (const TTomlValue& table : TablesOf(e).Items) {
        TGivenKeys given;
        auto item = ParseItem<TManifestMusic>(table, MusicEntryFields(), TSCMusicEntry{}, "music", context, given);
        if (!Given(given, "Ext")) item.Entry.Ext = ExtensionOf(item.File, TFieldKind::Char5, "Ext", true);
        m.Music.push_back(std::move(item));
      }
    } else {
      // Any other key must be one of the single files; a misspelt name ends here as an error and
      // is not skipped.
      auto single = std::find_if(std::begin(singles), std::end(singles), [&](const auto& s) { return s.first == e.Key; });
      if (single == std::end(singles)) throw TManifestError(e.Line, "unknown key " + Quoted(e.Key));
      m.*(single->second) = ParseFilePath(e, baseDir);
    }
  }
  // An index must point at an item the package holds (-1: none).
  for (const TManifestPicture& picture : m.Pictures) {
    // With three masks, -1 to 2 pass. The size is cast to a signed type because in an unsigned
    // comparison -1 would become a huge number and be refused. The default of -1 always passes, so
    // an error here has the line of a key that was set.
    if (picture.Entry.MaskIndex < -1 || picture.Entry.MaskIndex >= int32_t(m.Masks.size()))
      throw TManifestError(picture.MaskIndexLine, "\"MaskIndex\" = " + std::to_string(picture.Entry.MaskIndex) +
                                                      ": the manifest has " + std::to_string(m.Masks.size()) +
                                                      " masks (indexes from 0; -1 for none)");
    if (picture.Entry.EnterSoundIndex < -1 || picture.Entry.EnterSoundIndex >= int32_t(m.Sounds.size()))
      throw TManifestError(picture.EnterSoundIndexLine,
                           "\"EnterSoundIndex\" = " + std::to_string(picture.Entry.EnterSoundIndex) +
                               ": the manifest has " + std::to_string(m.Sounds.size()) +
                               " sounds (indexes from 0; -1 for none)");
  }
  // The three extensions of the fixed record follow from the file names.
  m.Flash.Packed = m.Preview.Packed = m.Banner.Packed = false;
  // An empty path means that the key was not given, and the extension then keeps the value it had.
  // The hint to set Ext is turned off, as that key belongs to the group tables.
  if (!m.Background.Path.empty()) m.Fixed.BackPictureExt = ExtensionOf(m.Background, TFieldKind::Char5, "BackPictureExt", false);
  if (!m.ExitBanner.Path.empty()) m.Fixed.ExitBannerExt = ExtensionOf(m.ExitBanner, TFieldKind::Char5, "ExitBannerExt", false);
  if (!m.Logo.Path.empty()) m.Fixed.LogoExt = ExtensionOf(m.Logo, TFieldKind::Char5, "LogoExt", false);
  return m;
}

TManifest LoadManifest(const std::filesystem::path& manifestPath, const TEffectLookup& effectByName) {
  errno = 0;
  std::ifstream in(manifestPath, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(manifestPath))
    throw TManifestError(0, FileFailure("cannot read", manifestPath));
  std::ostringstream text;
  // An empty file makes this insertion set the fail bit of `text`, so read errors are looked for
  // on `in` instead. The empty text then goes to the parser like any other.
  text << in.rdbuf();
  if (in.bad()) throw TManifestError(0, FileFailure("cannot read", manifestPath));
  return ParseManifest(text.str(), manifestPath.parent_path(), effectByName);
}

}  // namespace saver
