// saverkit inspect: what a package holds, as a readable summary or as JSON.
#include <cstdio>
#include <string>

#include "package/flash_block.h"
#include "package/manifest.h"
#include "package/package_reader.h"
#include "programs/saverkit/package_text.h"
#include "programs/saverkit/saverkit_commands.h"
#include "text/windows1252.h"

namespace saver {
namespace {

// A JSON string of the characters the Windows-1252 bytes stand for ("\x80" is the euro sign). The
// five bytes the code page leaves undefined become the code points of the same number, so every
// byte can still be told from the text, and a manifest given the text makes the same bytes.
void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  for (char ch : bytes) {
    // The cast matters where char is signed: byte 0x80 would otherwise arrive as a negative number
    // instead of 128.
    const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(ch));
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
      out += escape;
    } else {
      AppendUtf8(out, c);
    }
  }
  out += '"';
}

// Writes one record as a JSON object by walking its field table, so a field added to the table
// shows up here without further work. The opening brace goes where the caller has stopped writing;
// `indent` is the depth of the closing brace, and the members sit two spaces deeper.
template <class TRecord>
void AppendJsonRecord(std::string& out, const TRecord& record, std::span<const TRecordField<TRecord>> fields,
                      std::string_view indent) {
  out += "{";
  bool first = true;
  for (const auto& field : fields) {
    out += first ? "\n" : ",\n";
    first = false;
    out += indent;
    out += "  ";
    AppendJsonString(out, field.Name);
    out += ": ";
    // The kind decides which accessor is valid: the Text member pointer is followed for text kinds
    // only, and everything else goes through GetNumber and stands unquoted.
    if (IsTextKind(field.Kind))
      AppendJsonString(out, record.*field.Text);
    else
      out += std::to_string(GetNumber(record, field));
  }
  out += "\n";
  out += indent;
  out += "}";
}

// Begins with the comma that ends the member before it, so it can only follow a member already
// written in the same object. No records give "[]" on one line.
template <class TRecord>
void AppendJsonArray(std::string& out, std::string_view key, const std::vector<TRecord>& records,
                     std::span<const TRecordField<TRecord>> fields) {
  out += ",\n  ";
  AppendJsonString(out, key);
  out += ": [";
  for (size_t i = 0; i < records.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    AppendJsonRecord(out, records[i], fields, "    ");
  }
  out += records.empty() ? "]" : "\n  ]";
}

// The order is part of how this works: "fixed" and "strings" are written by hand first, and each
// AppendJsonArray call then supplies its own leading comma. The last call leaves no trailing
// comma, so the closing brace can follow directly.
std::string PackageJson(const TPackage& package) {
  std::string out = "{\n  \"fixed\": ";
  AppendJsonRecord(out, package.Fixed, FixedSizeInfoFields(), "  ");
  out += ",\n  \"strings\": [";
  for (size_t i = 0; i < package.Strings.Strings.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    AppendJsonString(out, package.Strings.Strings[i]);
  }
  out += "\n  ]";
  AppendJsonArray(out, "pictures", package.Pictures, PictureEntryFields());
  AppendJsonArray(out, "masks", package.Masks, MaskEntryFields());
  AppendJsonArray(out, "sounds", package.EnterSounds, SoundEntryFields());
  AppendJsonArray(out, "music", package.Music, MusicEntryFields());
  out += "\n}\n";
  return out;
}

// What the item lines of pictures, masks, sounds and melodies share. Position is counted from the
// start of the file, so callers add the right base to the stored offset before filling it in. A
// PackedSize of zero leaves out the "packed in" part.
struct TItemSummary {
  std::string Ext;
  int64_t Position;
  int32_t Size;
  int32_t PackedSize;
};

// Indexed by the number of a TPackageBlock, so the order must follow that enum and a new block
// needs a name at its own place. The empty first entry keeps the names in step with the numbers.
const char* const kBlockNames[] = {"",      "Flash control", "Preview picture", "Configuration banner",
                                   "Exit banner", "Logo",          "Pictures",        "Masks",
                                   "Enter sounds", "Background picture", "Music", "Texts"};

// With skipComputed, computed numbers are left out but computed texts are still printed. Field
// names are string views without a promised terminating zero, hence the explicit length in the
// format.
template <class TRecord>
void PrintFields(const TRecord& record, std::span<const TRecordField<TRecord>> fields, bool skipComputed) {
  for (const auto& field : fields) {
    if (skipComputed && field.Computed && !IsTextKind(field.Kind)) continue;
    std::printf("    %-22.*s %s\n", int(field.Name.size()), field.Name.data(), FieldText(record, field).c_str());
  }
}

// What the Flash block carries: the web player's files (Linux) or a control file (Windows).
void PrintFlashBlock(const TPackage& p) {
  switch (FlashBlockKind(p)) {
    case TFlashBlockKind::Empty: return;
    case TFlashBlockKind::Control:
      std::printf("  Flash block: a Flash control file of %lld bytes (Windows)\n",
                  static_cast<long long>(p.BlockSize(TPackageBlock::Flash)));
      return;
    case TFlashBlockKind::PlayerFiles: break;
  }
  try {
    // The files are read before anything is printed, so a damaged block gives just the one line
    // from the handler, and the rest of the summary still follows.
    const std::vector<TFlashPlayerFile> files = ReadFlashPlayerFiles(p);
    std::printf("  Flash block: the web Flash player's files (Linux), %zu:\n", files.size());
    for (const TFlashPlayerFile& file : files)
      std::printf("    %-40s %10u bytes packed in %u\n", file.Name.c_str(), file.Size, file.PackedSize);
  } catch (const TPackageError& error) {
    std::printf("  Flash block: the web Flash player's files, damaged: %s\n", error.what());
  }
}

// Prints from the general to the particular: file, blocks, settings, texts, then the items of each
// list. Values equal to their defaults are left out for pictures, and empty texts are skipped, but
// the printed indexes stay those of the package.
void PrintSummary(const TPackage& p) {
  std::printf("%s\n", p.FilePath.c_str());
  std::printf("  file of %lld bytes; package of %d bytes at %lld\n", static_cast<long long>(p.FileSize),
              p.Fixed.PackageSize, static_cast<long long>(p.Start));
  std::printf("  blocks:\n");
  for (int k = int(TPackageBlock::Flash); k <= int(TPackageBlock::Strings); ++k) {
    const auto block = TPackageBlock(k);
    std::printf("    %2d %-20s at %10lld  %10lld bytes\n", k, kBlockNames[k], static_cast<long long>(p.BlockStart(block)),
                static_cast<long long>(p.BlockSize(block)));
  }
  PrintFlashBlock(p);
  std::printf("  settings:\n");
  PrintFields(p.Fixed, FixedSizeInfoFields(), true);
  std::printf("  texts:\n");
  for (int i = 0; i < kPackageStringCount; ++i) {
    const std::string& text = p.Strings.Strings[i];
    if (text.empty()) continue;
    // The effect selection is kept as a string whose bytes are numbers, so it is shown as a list
    // instead of as characters.
    std::printf("    %2d %s\n", i, i == kStringEffectSelection ? EffectNumbers(text).c_str() : QuotedText(text).c_str());
  }
  auto item = [&](const char* kind, size_t index, const TItemSummary& s) {
    std::printf("    %s %zu: %s at %lld, %d bytes", kind, index, QuotedText(s.Ext).c_str(),
                static_cast<long long>(s.Position), s.Size);
    if (s.PackedSize > 0) std::printf(" packed in %d", s.PackedSize);
    std::printf("\n");
  };
  std::printf("  pictures: %zu\n", p.Pictures.size());
  for (size_t i = 0; i < p.Pictures.size(); ++i) {
    const TSCPictureEntry& e = p.Pictures[i];
    item("picture", i, {e.Ext, p.Start + e.Offset, e.Size, e.PackedSize});
    for (const auto& field : PictureEntryFields()) {
      // Ext already stands on the item line, and computed fields are not settings of the picture,
      // so neither is repeated below it.
      if (field.Computed || field.Name == "Ext") continue;
      const std::string value = FieldText(e, field);
      const std::string fallback = FieldText(DefaultPictureEntry(), field);
      // Compared as text, in the very form that is printed, against a default entry formatted the
      // same way. A picture that keeps all its defaults therefore takes a single line.
      if (value != fallback) std::printf("      %.*s %s\n", int(field.Name.size()), field.Name.data(), value.c_str());
    }
  }
  std::printf("  masks: %zu\n", p.Masks.size());
  for (size_t i = 0; i < p.Masks.size(); ++i) {
    const TSCMaskEntry& e = p.Masks[i];
    // A mask entry is shown without an extension of its own; it is derived from MaskFormat.
    item("mask", i, {MaskExtension(e.MaskFormat), p.Start + e.Offset, e.Size, e.PackedSize});
  }
  std::printf("  enter sounds: %zu\n", p.EnterSounds.size());
  for (size_t i = 0; i < p.EnterSounds.size(); ++i) {
    const TSCSoundEntry& e = p.EnterSounds[i];
    item("sound", i, {e.Ext, p.Start + e.Offset, e.Size, e.PackedSize});
  }
  std::printf("  music: %zu\n", p.Music.size());
  for (size_t i = 0; i < p.Music.size(); ++i) {
    const TSCMusicEntry& e = p.Music[i];
    // Music offsets count from the start of the music block, unlike those of pictures, masks and
    // sounds, which count from the start of the package. With a block at 5000 and an offset of 20,
    // the melody is at 5020 in the file.
    item("melody", i, {e.Ext, p.BlockStart(TPackageBlock::Music) + e.Offset, e.Size, e.PackedSize});
  }
}

// Options and the file may come in either order. Wrong usage throws TUsageError, while a package
// that cannot be read has already been reported by ReadPackageOrReport and only gives status 1.
int RunInspect(const std::vector<std::string>& args) {
  std::string file;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--json")
      json = true;
    else if (!arg.empty() && arg[0] == '-')
      throw TUsageError("unknown option " + arg);
    else if (file.empty())
      file = arg;
    else
      throw TUsageError("unexpected argument " + arg);
  }
  if (file.empty()) throw TUsageError("no file given");
  const auto package = ReadPackageOrReport(file, "inspect");
  if (!package) return 1;
  if (json)
    std::fputs(PackageJson(*package).c_str(), stdout);
  else
    PrintSummary(*package);
  return 0;
}

}  // namespace

// A const at namespace scope has internal linkage unless declared extern; this one stands outside
// the unnamed namespace so that other sources can refer to it.
extern const TCommand kInspectCommand = {
    "inspect",
    "FILE [--json]",
    "show the package a saver carries",
    "With --json, one object {\"fixed\", \"strings\", \"pictures\", \"masks\", \"sounds\", \"music\"}\n"
    "whose keys are the records' field names; each byte of a text is the code point of the\n"
    "same number. A file without a sound package is reported and ends with status 1.\n",
    &RunInspect,
};

}  // namespace saver
