/*
 * Checks which addresses from a package may be opened, and in what form. OpenableAddress returns
 * the address to open or nothing, and OpenPackageAddress acts on such a decision by calling the
 * shell or writing a refusal to standard error. The headless shell lists what it was asked to
 * open, so no browser is needed.
 */
#include "package/web_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backends/headless/headless_windows.h"

namespace saver {
namespace {

// An empty Opened means the address must be refused.
struct TAddressCase {
  const char* Given;
  std::optional<std::string> Opened;
};

TEST(WebAddress, OnlyWebPagesAndMailAddressesAreOpened) {
  const TAddressCase cases[] = {
      {"https://example.org/beach", "https://example.org/beach"},
      {"HTTP://Example.org", "HTTP://Example.org"},
      {"mailto:ann@example.org", "mailto:ann@example.org"},
      // A host without a scheme is a web page's.
      {"example.org/beach", "http://example.org/beach"},
      {"www.example.org", "http://www.example.org"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      // Programs, files, shares and other schemes stay shut.
      {"C:\\windows\\system32\\winver.exe", std::nullopt},
      {"C:/windows/system32/winver.exe", std::nullopt},
      {"\\\\server\\share\\run.exe", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"../../bin/sh", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ftp://example.org/", std::nullopt},
      {"ms-settings:", std::nullopt},
      {"notepad.exe C:\\boot.ini", std::nullopt},
      {"https://", std::nullopt},
      {"https://example.org/\nrm", std::nullopt},
  };
  for (const TAddressCase& c : cases) {
    SCOPED_TRACE(c.Given);
    EXPECT_EQ(OpenableAddress(c.Given), c.Opened);
  }
}

TEST(WebAddress, ARefusedAddressReachesNoShellAndIsSaidOnStandardError) {
  THeadlessShell shell;
  ::testing::internal::CaptureStderr();
  OpenPackageAddress(shell, "/usr/bin/xterm");
  // An empty address is dropped silently: it adds neither an opened address nor a line to the
  // expected output.
  OpenPackageAddress(shell, "");
  OpenPackageAddress(shell, "example.org");
  // This ends the capture, so it has to follow the calls whose output is checked.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shell.Opened, std::vector<std::string>{"http://example.org"});
  EXPECT_EQ(said, "saver: \"/usr/bin/xterm\" is not a web or mail address; it is not opened\n");
}

}  // namespace
}  // namespace saver
