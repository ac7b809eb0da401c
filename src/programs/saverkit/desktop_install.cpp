#include "programs/saverkit/desktop_install.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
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

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside and renamed over: a reader never sees half a file.
void WriteText(const fs::path& file, const std::string& text, fs::perms perms = fs::perms::owner_read |
                                                                               fs::perms::owner_write |
                                                                               fs::perms::group_read |
                                                                               fs::perms::others_read) {
  fs::create_directories(file.parent_path());
  const fs::path temporary = file.string() + ".saverkit-new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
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

// The saver's name in its package (Windows-1252 bytes).
std::string RawSaverName(const fs::path& saver) {
  TPackageReader reader(saver.string());
  reader.ReadTail();
  const TSCVarSizeInfo strings = reader.ReadStrings();
  return strings.Strings[kStringSaverName];
}

// That name as UTF-8, for titles; the install name when the package has none.
std::string SaverTitle(const std::string& rawName, const std::string& name) {
  std::string title;
  for (char c : rawName) AppendUtf8(title, Windows1252ToUnicode(static_cast<unsigned char>(c)));
  return title.empty() ? name : title;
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
  std::string rawName, title;
  const std::string name = InstallName(saver);
  try {
    rawName = RawSaverName(saver);
    title = SaverTitle(rawName, name);
  } catch (const std::exception& error) {
    throw std::runtime_error(saver.string() + ": not a saver (" + error.what() + ")");
  }
  if (fs::exists(RecordFile(places, name)))
    throw std::runtime_error(name + " is installed already: saverkit uninstall " + name + " first");

  std::vector<std::string> done;
  nlohmann::json record;
  record["name"] = name;
  record["saver_name"] = rawName;
  record["files"] = nlohmann::json::array();

  // The program, where XScreenSaver's display programs are kept for this user.
  const fs::path program = places.Home / ".local" / "libexec" / "xscreensaver" / name;
  fs::create_directories(program.parent_path());
  fs::copy_file(saver, program.string() + ".saverkit-new", fs::copy_options::overwrite_existing);
  fs::permissions(program.string() + ".saverkit-new", fs::perms::owner_all | fs::perms::group_read |
                                                          fs::perms::group_exec | fs::perms::others_read |
                                                          fs::perms::others_exec);
  fs::rename(program.string() + ".saverkit-new", program);
  record["files"].push_back(program.string());
  done.push_back("copied the saver to " + program.string());

  // XScreenSaver's programs list: one entry added at its top; the file is created when missing.
  const fs::path xscreensaver = places.Home / ".xscreensaver";
  const std::string command = "\t\"" + title + "\"  " + program.string() + " -root \\n";
  // An entry followed by others continues the resource on the next line; the last one does not.
  const std::string entryFollowed = command + "\\";
  const std::string programsLine = "programs:\t\\";
  if (fs::exists(xscreensaver)) {
    std::string text = ReadText(xscreensaver);
    size_t at = text.compare(0, 9, "programs:") == 0 ? 0 : text.find("\nprograms:");
    if (at != std::string::npos && at != 0) ++at;
    if (at == std::string::npos) {
      const std::string added = (text.empty() || text.back() == '\n' ? "" : "\n") + programsLine + "\n" + command + "\n";
      text += added;
      record["xscreensaver_appended"] = added;
    } else {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      std::string rest = line.substr(9);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.erase(0, 1);
      std::string replacement;
      if (rest == "\\") replacement = line + "\n" + entryFollowed;                   // entries below
      else if (rest.empty()) replacement = programsLine + "\n" + command;           // an empty list
      else replacement = programsLine + "\n" + entryFollowed + "\n\t" + rest;       // an entry on the line
      text.replace(at, line.size(), replacement);
      record["xscreensaver_original"] = line;
      record["xscreensaver_replacement"] = replacement;
    }
    WriteText(xscreensaver, text);
  } else {
    WriteText(xscreensaver, programsLine + "\n" + command + "\n");
    record["files"].push_back(xscreensaver.string());
  }
  done.push_back("added \"" + title + "\" to the programs of " + xscreensaver.string());

  // XScreenSaver's description of the program, for its settings window.
  const fs::path xml = places.ConfigDir / (name + ".xml");
  std::error_code error;
  fs::create_directories(places.ConfigDir, error);
  try {
    WriteText(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<screensaver name=\"" + MarkupEscaped(name) +
                       "\" _label=\"" + MarkupEscaped(title) + "\">\n  <command arg=\"-root\"/>\n"
                       "  <_description>\nA slideshow that carries its own pictures, music and effects. Its "
                       "own settings open with: " + MarkupEscaped(program.string()) + " /c\n  </_description>\n"
                       "</screensaver>\n");
    record["files"].push_back(xml.string());
    done.push_back("described it for XScreenSaver's settings in " + xml.string());
  } catch (const std::exception&) {
    done.push_back("left out XScreenSaver's description (" + places.ConfigDir.string() +
                   " cannot be written; run as root for it)");
  }

  // XFCE's screen saver finds savers by their desktop entries; the menu gets one for the settings.
  const fs::path xfce = places.Home / ".local" / "share" / "applications" / "screensavers" / (name + ".desktop");
  WriteText(xfce, "[Desktop Entry]\nType=Application\nName=" + EntryValue(title) +
                      "\nComment=Slideshow screen saver\nTryExec=" + program.string() +
                      "\nExec=" + ExecQuoted(program.string()) + " -root\nCategories=Screensaver;\nNoDisplay=true\n");
  record["files"].push_back(xfce.string());
  done.push_back("added the screen saver entry " + xfce.string());
  const fs::path settings = places.Home / ".local" / "share" / "applications" / (name + "-settings.desktop");
  WriteText(settings, "[Desktop Entry]\nType=Application\nName=" + EntryValue(title) +
                          " settings\nComment=Display time, order, effects, sound and exit conditions\nExec=" +
                          ExecQuoted(program.string()) + " /c\nIcon=preferences-desktop-screensaver\n"
                          "Categories=Settings;DesktopSettings;\nTerminal=false\n");
  record["files"].push_back(settings.string());
  done.push_back("added the settings entry " + settings.string());

  WriteText(RecordFile(places, name), record.dump(2) + "\n");
  return done;
}

std::vector<std::string> UninstallSaver(const std::string& name, bool settings, const TDesktopPlaces& places) {
  const fs::path recordFile = RecordFile(places, name);
  if (!fs::exists(recordFile)) throw std::runtime_error(name + " is not installed by saverkit");
  const nlohmann::json record = nlohmann::json::parse(ReadText(recordFile));
  std::vector<std::string> done;
  for (const auto& file : record.at("files")) {
    std::error_code error;
    if (fs::remove(file.get<std::string>(), error)) done.push_back("removed " + file.get<std::string>());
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
    const size_t at = added.empty() ? std::string::npos : text.find(added);
    if (at != std::string::npos) {
      text.replace(at, added.size(), original);
      WriteText(xscreensaver, text);
      done.push_back("took it out of the programs of " + xscreensaver.string());
    } else if (!added.empty()) {
      done.push_back(xscreensaver.string() + " has changed since: take its entry out of the programs there");
    }
  }
  if (settings) {
    TSettingsFileStore store(TSettingsFileStore::DefaultPath());
    const std::string saverName = record.value("saver_name", std::string());
    if (store.DeleteKey(SettingsKeyPath(saverName))) done.push_back("removed the settings of \"" + saverName + "\"");
    else done.push_back("\"" + saverName + "\" had no stored settings");
  }
  fs::remove(recordFile);
  return done;
}

}  // namespace saver
