// saverkit extract: every item of a package as a file of its own, plus a manifest that builds
// the same package again.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "package/item_access.h"
#include "package/manifest.h"
#include "package/package_reader.h"
#include "programs/saverkit/package_text.h"
#include "programs/saverkit/saverkit_commands.h"
#include "text/file_names.h"
#include "text/windows1252.h"

namespace saver {
namespace {

constexpr std::string_view kManifestName = "manifest.toml";

// One file to write. Description is shown in messages and is also the key by which the manifest
// code finds the job again, so its wording in Jobs must match that in ManifestText.
struct TExtractJob {
  std::string Description;  // "picture 3"
  std::string Name;         // file name in the output folder, UTF-8
  TItemSource Source;
};

// An extension as part of an extracted file name: decoded to UTF-8 (so a manifest naming the
// file finds it), with separators and control characters replaced.
std::string FileNameExtension(std::string_view ext) {
  std::string safe = SafeExtension(ext);
  // The cast matters where char is signed: the byte 0xE9 would be -23, count as below 0x20 and be
  // replaced. The check runs before decoding, while each character is still one byte.
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return DecodeWindows1252(safe);
}

// Index 3 gives "picture-003" plus the extension, and 1000 simply takes four digits. No dot is
// added here; it has to come with the extension text.
std::string Numbered(const char* prefix, size_t index, std::string_view ext) {
  char number[16];
  std::snprintf(number, sizeof number, "%03zu", index);
  return std::string(prefix) + "-" + number + FileNameExtension(ext);
}

// The switch has no default, so compilers can warn when a new status is not handled. The last
// return serves values outside the enumeration.
const char* Problem(TExtractStatus status) {
  switch (status) {
    case TExtractStatus::Complete: return "";
    case TExtractStatus::Truncated: return "its data unpacks to more than its Size";
    case TExtractStatus::Short: return "its data ends early or lies beyond the end of the file";
    case TExtractStatus::BadData: return "its packed data is damaged";
    case TExtractStatus::SourceUnreadable: return "the file cannot be read";
    case TExtractStatus::TargetUnwritable: return "the output file cannot be written";
    case TExtractStatus::NoRoom: return "the output folder has too little room for it";
  }
  return "unknown failure";
}

// Lists the items to extract, single ones first and then the lists. A single item whose size field
// is 0 is absent and gets no job, while each list entry gets one whatever its size, which
// AppendGroup depends on.
std::vector<TExtractJob> Jobs(const TPackage& p) {
  std::vector<TExtractJob> jobs;
  const TSCFixedSizeInfo& f = p.Fixed;
  if (f.FlashSize > 0) jobs.push_back({"Flash control", "flash.ocx", FlashSource(p)});
  if (f.PreviewSize > 0) jobs.push_back({"preview picture", "preview.bmp", PreviewSource(p)});
  if (f.BannerSize > 0) jobs.push_back({"configuration banner", "banner.bmp", BannerSource(p)});
  // From here on, the single items are judged by their packed size, unlike the three above.
  if (f.ExitBannerPackedSize > 0)
    jobs.push_back({"exit banner", "exit_banner" + FileNameExtension(f.ExitBannerExt), ExitBannerSource(p)});
  if (f.LogoPackedSize > 0) jobs.push_back({"logo", "logo" + FileNameExtension(f.LogoExt), LogoSource(p)});
  if (f.BackgroundPackedSize > 0)
    jobs.push_back({"background picture", "background" + FileNameExtension(f.BackPictureExt), BackgroundSource(p)});
  for (size_t i = 0; i < p.Pictures.size(); ++i)
    jobs.push_back({"picture " + std::to_string(i), Numbered("picture", i, p.Pictures[i].Ext), PictureSource(p, p.Pictures[i])});
  // A mask's extension is derived from its format field, where the other lists use the extension
  // stored in the entry.
  for (size_t i = 0; i < p.Masks.size(); ++i)
    jobs.push_back({"mask " + std::to_string(i), Numbered("mask", i, MaskExtension(p.Masks[i].MaskFormat)),
                    MaskSource(p, p.Masks[i])});
  for (size_t i = 0; i < p.EnterSounds.size(); ++i)
    jobs.push_back({"enter sound " + std::to_string(i), Numbered("sound", i, p.EnterSounds[i].Ext),
                    EnterSoundSource(p, p.EnterSounds[i])});
  for (size_t i = 0; i < p.Music.size(); ++i)
    jobs.push_back({"melody " + std::to_string(i), Numbered("music", i, p.Music[i].Ext), MusicSource(p, p.Music[i])});
  return jobs;
}

// Writes one "name = value" line per field, in the order of the field table. Computed fields are
// left out of the manifest.
template <class TRecord>
void AppendFields(std::string& out, const TRecord& record, std::span<const TRecordField<TRecord>> fields) {
  for (const auto& field : fields) {
    if (field.Computed) continue;
    out += std::string(field.Name) + " = " + FieldText(record, field, TValueStyle::Manifest) + "\n";
  }
}

// Writes one [[group]] table per entry, in package order. The prefix must be the word Jobs used
// for that list: the group "music" goes with "melody", so entry 2 looks for "melody 2".
template <class TRecord>
void AppendGroup(std::string& out, const char* group, const char* prefix, const std::vector<TRecord>& entries,
                 std::span<const TRecordField<TRecord>> fields, const std::vector<TExtractJob>& jobs) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string description = std::string(prefix) + " " + std::to_string(i);
    const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const TExtractJob& j) { return j.Description == description; });
    // The job is used without a check for not found, which holds only because Jobs makes one for
    // each list entry. Its name is UTF-8 and is encoded back to Windows-1252 before quoting.
    out += std::string("\n[[") + group + "]]\nfile = " + QuotedText(EncodeWindows1252(job->Name)) + "\n";
    out += std::string("packed = ") + (entries[i].PackedSize > 0 ? "true" : "false") + "\n";
    AppendFields(out, entries[i], fields);
  }
}

// A manifest from which `saverkit build` makes the same package again.
std::string ManifestText(const TPackage& p, const std::vector<TExtractJob>& jobs, const std::string& file) {
  std::string out = "# The package of " + file + ", as saverkit extract found it.\n";
  out += "strings = [\n";
  // The strings carry no keys, so their position alone tells them apart; empty ones must be
  // written too. The effect selection is written as numbers instead of quoted text.
  for (int i = 0; i < kPackageStringCount; ++i) {
    const std::string& text = p.Strings.Strings[i];
    out += "  " + (i == kStringEffectSelection ? EffectNumbers(text) : QuotedText(text)) + ",\n";
  }
  out += "]\n";
  // Pairs each manifest key with the description used in Jobs. An item without a job simply gets
  // no line.
  const std::pair<const char*, const char*> singles[] = {
      {"flash", "Flash control"}, {"preview", "preview picture"}, {"banner", "configuration banner"},
      {"exit_banner", "exit banner"}, {"logo", "logo"}, {"background", "background picture"},
  };
  for (const auto& [key, description] : singles)
    for (const TExtractJob& job : jobs)
      if (job.Description == description) out += std::string(key) + " = " + QuotedText(EncodeWindows1252(job.Name)) + "\n";
  // In TOML, keys after a table header belong to that table, so the strings and single items have
  // to be written before this one.
  out += "\n[fixed]\n";
  AppendFields(out, p.Fixed, FixedSizeInfoFields());
  AppendGroup(out, "pictures", "picture", p.Pictures, PictureEntryFields(), jobs);
  AppendGroup(out, "masks", "mask", p.Masks, MaskEntryFields(), jobs);
  AppendGroup(out, "sounds", "enter sound", p.EnterSounds, SoundEntryFields(), jobs);
  AppendGroup(out, "music", "melody", p.Music, MusicEntryFields(), jobs);
  return out;
}

// Extracts all items first and writes the manifest last. Returns 1 when the package cannot be read
// or an item fails; wrong arguments and file system errors are thrown.
int RunExtract(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    // Anything starting with '-' counts as an option, so a folder with such a name has to be given
    // as "./-name".
    if (!arg.empty() && arg[0] == '-') throw TUsageError("unknown option " + arg);
    positional.push_back(arg);
  }
  if (positional.size() != 2) throw TUsageError("give the saver file and the output folder");
  const std::string& file = positional[0];
  const std::filesystem::path folder = positional[1];
  const auto package = ReadPackageOrReport(file, "extract");
  if (!package) return 1;
  std::filesystem::create_directories(folder);

  const std::vector<TExtractJob> jobs = Jobs(*package);
  int failures = 0;
  for (const TExtractJob& job : jobs) {
    // Each file appears under its name only once it is complete.
    const std::filesystem::path target = folder / PathFromUtf8(job.Name);
    std::filesystem::path partial = target;
    // Operator += appends to the file name itself, giving "logo.png.partial", where / would start
    // a new path component. The partial file lies in the same folder as its target, so the rename
    // does not have to cross file systems.
    partial += ".partial";
    const TExtractStatus status = CopyItem(file, partial.string(), job.Source.Packed, job.Source.Size,
                                           job.Source.PackedSize, job.Source.Position);
    if (status == TExtractStatus::Complete) {
      // An existing file of this name is replaced, so extracting again into the same folder works.
      std::filesystem::rename(partial, target);
      continue;
    }
    // The error code overload does not throw, so trouble with the cleanup cannot hide the real
    // reason or stop the loop.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    std::fprintf(stderr, "saverkit extract: %s: %s not extracted: %s\n", file.c_str(), job.Description.c_str(),
                 Problem(status));
    // The loop goes on after a failure, so one run reports each damaged item and still saves the
    // others.
    ++failures;
  }
  // The manifest names the file of each job, so it is written only when all of them exist.
  if (failures > 0) {
    std::fprintf(stderr, "saverkit extract: %d of %zu items not extracted; no %s written\n", failures, jobs.size(),
                 std::string(kManifestName).c_str());
    return 1;
  }
  const std::filesystem::path manifestPath = folder / kManifestName;
  std::filesystem::path partial = manifestPath;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << ManifestText(*package, jobs, file);
    // Buffered data may fail to be written only at this point, so the stream is closed before it
    // is tested. Closing also comes before the file is removed or renamed.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw std::runtime_error("cannot write " + manifestPath.string());
    }
  }
  std::filesystem::rename(partial, manifestPath);
  std::printf("%s: %zu items and %s written to %s\n", file.c_str(), jobs.size(), std::string(kManifestName).c_str(),
              folder.string().c_str());
  return 0;
}

}  // namespace

extern const TCommand kExtractCommand = {
    "extract",
    "FILE DIR",
    "write every item of a saver's package to DIR, with a manifest that rebuilds it",
    "Items are unpacked and named by kind and index (picture-000.jpg, mask-000.png,\n"
    "sound-000.wav, music-000.mid, preview.bmp, banner.bmp, logo.png, ...). DIR/manifest.toml\n"
    "holds every value of the package; `saverkit build DIR/manifest.toml -o OUT` rebuilds it.\n"
    "An item that cannot be extracted whole is reported and left out, and the status is 1.\n",
    &RunExtract,
};

}  // namespace saver
