#include "programs/saverkit/desktop_install.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "backends/posix/settings_file_store.h"
#include "package/package_reader.h"
#include "programs/saverkit/package_text.h"
#include "settings/settings.h"
#include "text/windows1252.h"

namespace saver {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgramsResource = "programs:";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside and renamed over: a reader never sees half a file.
void WriteText(const fs::path& file, const std::string& text, fs::perms perms = fs::perms::owner_read |
                                                                               fs::perms::owner_write |
                                                                               fs::perms::group_read |
                                                                               fs::perms::others_read) {
  const fs::path temporary = file.string() + ".saverkit-new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + file.string());
    }
  }
  fs::permissions(temporary, perms);
  fs::rename(temporary, file);
}

fs::path RecordFile(const TDesktopPlaces& places, const std::string& name) {
  return places.Home / ".local" / "share" / "saverkit" / "installed" / (name + ".json");
}

// A desktop entry's value: no line breaks.
std::string EntryValue(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' || c == '\r' ? ' ' : c;
  return out;
}

// A path as a desktop entry's Exec argument: quoted, with the characters the format reserves
// escaped.
std::string ExecQuoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A path as one word of a shell command (XScreenSaver runs its programs through the shell).
std::string ShellQuoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// A title inside XScreenSaver's quoted program name: a double quote would end the name there
// and make the rest shell text, a backslash would escape what follows it and a line break would
// end the entry, so each is given a look-alike that is none of them.
std::string XscreensaverTitle(const std::string& title) {
  std::string out;
  for (char c : title) {
    if (c == '"') out += "\xE2\x80\x9D";        // the closing quotation mark
    else if (c == '\\') out += "\xE2\x88\x96";  // the set minus
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += ' ';
    else out += c;
  }
  return out;
}

// The saver's name in its package (Windows-1252 bytes).
std::string RawSaverName(const fs::path& saver) {
  TPackageReader reader(saver.string());
  reader.ReadTail();
  const TSCVarSizeInfo strings = reader.ReadStrings();
  return strings.Strings[kStringSaverName];
}

// What kind of program a file begins as: a Linux program (ELF), a Windows one (MZ) or neither.
std::string ProgramKind(const fs::path& file) {
  char head[4] = {};
  std::ifstream(file, std::ios::binary).read(head, 4);
  if (std::memcmp(head, "\x7F" "ELF", 4) == 0) return "linux";
  if (head[0] == 'M' && head[1] == 'Z') return "windows";
  return "";
}

// The folders of `path` (and `path` itself) that do not exist yet, the deepest first.
std::vector<fs::path> MissingFolders(const fs::path& path) {
  std::vector<fs::path> missing;
  for (fs::path p = path; !p.empty() && !fs::exists(p) && p != p.parent_path(); p = p.parent_path())
    missing.push_back(p);
  return missing;
}

// What an install has done so far, undone in reverse when a later step fails: an install is all
// or nothing.
class TSteps {
 public:
  ~TSteps() {
    if (FDone) return;
    for (auto it = FUndo.rbegin(); it != FUndo.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {
      }
    }
  }
  void Then(std::function<void()> undo) { FUndo.push_back(std::move(undo)); }
  void Commit() { FDone = true; }

 private:
  std::vector<std::function<void()>> FUndo;
  bool FDone = false;
};

// The lines of the programs resource: from the "programs:" line through the first line that does
// not end with a backslash.
struct TProgramsResource {
  size_t Start = 0;  // the "programs:" line
  size_t LastLine = 0;
  size_t End = 0;  // the end of the last line, before its line break
};

std::optional<TProgramsResource> FindPrograms(const std::string& text) {
  size_t at = text.compare(0, kProgramsResource.size(), kProgramsResource) == 0 ? 0 : text.find("\nprograms:");
  if (at == std::string::npos) return std::nullopt;
  if (at != 0) ++at;
  TProgramsResource resource{at, at, at};
  for (size_t line = at;;) {
    const size_t end = std::min(text.find('\n', line), text.size());
    resource.LastLine = line;
    resource.End = end;
    if (end == line || text[end - 1] != '\\' || end == text.size()) break;
    line = end + 1;
  }
  return resource;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// The program's entry added at the end of the list, so no entry's position (which "selected:"
// counts) moves: the text the resource's last line becomes. `entry` is the entry without its
// line's continuation.
std::string AppendedToPrograms(const std::string& lastLine, bool onlyLine, const std::string& entry) {
  if (onlyLine) {
    const std::string rest = lastLine.substr(kProgramsResource.size());
    if (IsBlank(rest)) return "programs:\t\\\n" + entry;
    return lastLine + (rest.find("\\n") == std::string::npos ? " \\n" : "") + "\\\n" + entry;
  }
  // The entries continue onto a blank line that ends the list: the entry goes before it.
  if (IsBlank(lastLine)) return entry + "\\\n" + lastLine;
  std::string trimmed = lastLine;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  const bool separated = trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "\\n") == 0;
  return lastLine + (separated ? "" : " \\n") + "\\\n" + entry;
}

// Takes a program's entry out of a programs list that changed since the install (XScreenSaver
// rewrites the file when its settings are saved): the line naming the program goes, and when it
// was the last one, the continuation that led to it. False when no such line is there.
bool RemoveProgramLine(std::string& text, const std::string& program) {
  const std::optional<TProgramsResource> resource = FindPrograms(text);
  if (!resource) return false;
  for (size_t line = resource->Start; line <= resource->LastLine;) {
    const size_t end = std::min(text.find('\n', line), text.size());
    if (line != resource->Start && text.substr(line, end - line).find(program) != std::string::npos) {
      if (line == resource->LastLine) {
        // The line before continued onto this one: its continuation goes with it.
        const size_t previousEnd = line - 1;
        text.erase(previousEnd - 1, end - (previousEnd - 1));
      } else {
        text.erase(line, end + 1 - line);
      }
      return true;
    }
    line = end + 1;
  }
  return false;
}

}  // namespace

TDesktopPlaces DefaultDesktopPlaces() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("HOME is not set");
  return TDesktopPlaces{home, "/usr/share/xscreensaver/config"};
}

std::string InstallName(const fs::path& saver) {
  std::string name;
  for (char c : saver.stem().string())
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return name.empty() ? "saver" : name;
}

std::vector<std::string> InstallSaver(const fs::path& saver, const TDesktopPlaces& places) {
  if (!fs::is_regular_file(saver)) throw std::runtime_error(saver.string() + ": no such file");
  const std::string name = InstallName(saver);
  std::string rawName;
  try {
    rawName = RawSaverName(saver);
  } catch (const std::exception& error) {
    throw std::runtime_error(saver.string() + ": not a saver (" + error.what() + ")");
  }
  const std::string kind = ProgramKind(saver);
  if (kind == "windows")
    throw std::runtime_error(saver.string() + ": a Windows saver (it carries the Windows player); build it with the "
                             "Linux player to install it here, or copy it to a Windows PC");
  if (kind != "linux") throw std::runtime_error(saver.string() + ": not a Linux program");
  const std::string title = rawName.empty() ? name : DecodeWindows1252(rawName);

  std::vector<std::string> done;
  // The same name again replaces the earlier install (its settings stay).
  if (fs::exists(RecordFile(places, name))) {
    UninstallSaver(name, false, places);
    done.push_back("replaced the earlier install of " + name);
  }

  TSteps steps;
  nlohmann::json record;
  record["name"] = name;
  record["saver_name"] = DecodeWindows1252(rawName);
  record["files"] = nlohmann::json::array();
  record["folders"] = nlohmann::json::array();
  // Makes the folder a file goes into, noting the folders that were not there.
  const auto folderFor = [&](const fs::path& file) {
    const std::vector<fs::path> missing = MissingFolders(file.parent_path());
    fs::create_directories(file.parent_path());
    for (const fs::path& folder : missing) record["folders"].push_back(folder.string());
    // Undone in reverse: the deepest folder first.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const fs::path folder = *it;
      steps.Then([folder] {
        std::error_code ignored;
        fs::remove(folder, ignored);
      });
    }
  };
  // Writes a file of the install, to be taken away again by an undo or the uninstall.
  const auto writeFile = [&](const fs::path& file, const std::string& text) {
    folderFor(file);
    WriteText(file, text);
    record["files"].push_back(file.string());
    steps.Then([file] {
      std::error_code ignored;
      fs::remove(file, ignored);
    });
  };

  // The program, where XScreenSaver's display programs are kept for this user.
  const fs::path program = places.Home / ".local" / "libexec" / "xscreensaver" / name;
  folderFor(program);
  fs::copy_file(saver, program.string() + ".saverkit-new", fs::copy_options::overwrite_existing);
  fs::permissions(program.string() + ".saverkit-new", fs::perms::owner_all | fs::perms::group_read |
                                                          fs::perms::group_exec | fs::perms::others_read |
                                                          fs::perms::others_exec);
  fs::rename(program.string() + ".saverkit-new", program);
  record["files"].push_back(program.string());
  record["program"] = program.string();
  steps.Then([program] {
    std::error_code ignored;
    fs::remove(program, ignored);
  });
  done.push_back("copied the saver to " + program.string());

  // XScreenSaver's programs list: one entry added at its end; the file is made when missing.
  const fs::path xscreensaver = places.Home / ".xscreensaver";
  const std::string entry =
      "\t\"" + XscreensaverTitle(title) + "\"  " + ShellQuoted(program.string()) + " -root \\n";
  if (fs::exists(xscreensaver)) {
    const std::string before = ReadText(xscreensaver);
    std::string text = before;
    if (const std::optional<TProgramsResource> resource = FindPrograms(text)) {
      const std::string line = text.substr(resource->LastLine, resource->End - resource->LastLine);
      const std::string replacement = AppendedToPrograms(line, resource->LastLine == resource->Start, entry);
      text.replace(resource->LastLine, line.size(), replacement);
      record["xscreensaver_original"] = line;
      record["xscreensaver_replacement"] = replacement;
    } else {
      const std::string added = std::string(text.empty() || text.back() == '\n' ? "" : "\n") + "programs:\t\\\n" +
                                entry + "\n";
      text += added;
      record["xscreensaver_appended"] = added;
    }
    WriteText(xscreensaver, text);
    steps.Then([xscreensaver, before] { WriteText(xscreensaver, before); });
  } else {
    const std::string created = "programs:\t\\\n" + entry + "\n";
    WriteText(xscreensaver, created);
    record["xscreensaver_created"] = created;
    steps.Then([xscreensaver] {
      std::error_code ignored;
      fs::remove(xscreensaver, ignored);
    });
  }
  done.push_back("added \"" + title + "\" at the end of the programs of " + xscreensaver.string());

  // XScreenSaver's description of the program, for its settings window.
  const fs::path xml = places.ConfigDir / (name + ".xml");
  try {
    writeFile(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<screensaver name=\"" + MarkupEscaped(name) +
                       "\" _label=\"" + MarkupEscaped(title) + "\">\n  <command arg=\"-root\"/>\n"
                       "  <_description>\nA slideshow that carries its own pictures, music and effects. Its "
                       "own settings open with: " + MarkupEscaped(program.string()) + " /c\n  </_description>\n"
                       "</screensaver>\n");
    done.push_back("described it for XScreenSaver's settings in " + xml.string());
  } catch (const std::exception&) {
    done.push_back("left out XScreenSaver's description (" + places.ConfigDir.string() +
                   " cannot be written; run as root for it)");
  }

  // XFCE's screen saver finds savers by their desktop entries; the menu gets one for the settings.
  const fs::path xfce = places.Home / ".local" / "share" / "applications" / "screensavers" / (name + ".desktop");
  writeFile(xfce, "[Desktop Entry]\nType=Application\nName=" + EntryValue(title) +
                      "\nComment=Slideshow screen saver\nTryExec=" + program.string() +
                      "\nExec=" + ExecQuoted(program.string()) + " -root\nCategories=Screensaver;\nNoDisplay=true\n");
  done.push_back("added the screen saver entry " + xfce.string());
  const fs::path settings = places.Home / ".local" / "share" / "applications" / (name + "-settings.desktop");
  writeFile(settings, "[Desktop Entry]\nType=Application\nName=" + EntryValue(title) +
                          " settings\nComment=Display time, order, effects, sound and exit conditions\nExec=" +
                          ExecQuoted(program.string()) + " /c\nIcon=preferences-desktop-screensaver\n"
                          "Categories=Settings;DesktopSettings;\nTerminal=false\n");
  done.push_back("added the settings entry " + settings.string());

  // The record last: it names only what is there.
  const fs::path recordFile = RecordFile(places, name);
  folderFor(recordFile);
  WriteText(recordFile, record.dump(2) + "\n");
  steps.Commit();
  return done;
}

std::vector<std::string> UninstallSaver(const std::string& name, bool settings, const TDesktopPlaces& places) {
  const fs::path recordFile = RecordFile(places, name);
  if (!fs::exists(recordFile)) throw std::runtime_error(name + " is not installed by saverkit");
  const nlohmann::json record = nlohmann::json::parse(ReadText(recordFile));
  const std::string saverName = record.value("saver_name", std::string());
  if (settings && saverName.empty())
    throw std::runtime_error(name + "'s package names no saver: its settings cannot be told from other savers', so "
                             "none are removed (uninstall it without --settings)");
  std::vector<std::string> done;
  const std::string program = record.value("program", std::string());
  for (const auto& file : record.at("files")) {
    const std::string path = file.get<std::string>();
    std::error_code error;
    if (fs::remove(path, error)) done.push_back("removed " + path);
  }
  // The programs list as it was before, when the file still holds what was added.
  const fs::path xscreensaver = places.Home / ".xscreensaver";
  if (fs::exists(xscreensaver)) {
    std::string text = ReadText(xscreensaver);
    std::string added, original;
    if (record.contains("xscreensaver_appended")) added = record["xscreensaver_appended"].get<std::string>();
    if (record.contains("xscreensaver_replacement")) {
      added = record["xscreensaver_replacement"].get<std::string>();
      original = record["xscreensaver_original"].get<std::string>();
    }
    const std::string created = record.value("xscreensaver_created", std::string());
    const size_t at = added.empty() ? std::string::npos : text.find(added);
    if (!created.empty() && text == created) {
      fs::remove(xscreensaver);
      done.push_back("removed " + xscreensaver.string() + ", which holds nothing else");
    } else if (at != std::string::npos) {
      text.replace(at, added.size(), original);
      WriteText(xscreensaver, text);
      done.push_back("took it out of the programs of " + xscreensaver.string());
    } else if (!program.empty() && RemoveProgramLine(text, program)) {
      WriteText(xscreensaver, text);
      done.push_back("took its line out of the programs of " + xscreensaver.string());
    } else if (!added.empty() || !created.empty()) {
      done.push_back(xscreensaver.string() + " has changed since: take its entry out of the programs there");
    }
  }
  if (settings) {
    TSettingsFileStore store(TSettingsFileStore::DefaultPath());
    // The package's name in its own code page, as the player keys its settings.
    std::string key;
    try {
      key = EncodeWindows1252(saverName);
    } catch (const TEncodingError&) {
      key = saverName;
    }
    if (store.DeleteKey(SettingsKeyPath(key))) done.push_back("removed the settings of \"" + saverName + "\"");
    else done.push_back("\"" + saverName + "\" had no stored settings");
  }
  fs::remove(recordFile);
  // The folders the install made, when nothing else has come into them.
  std::vector<fs::path> folders;
  if (record.contains("folders"))
    for (const auto& folder : record["folders"]) folders.emplace_back(folder.get<std::string>());
  folders.push_back(recordFile.parent_path());
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  for (const fs::path& folder : folders) {
    std::error_code error;
    if (fs::is_directory(folder, error) && fs::is_empty(folder, error) && fs::remove(folder, error))
      done.push_back("removed the folder " + folder.string());
  }
  return done;
}

}  // namespace saver
