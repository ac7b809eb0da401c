// One configuration panel per saver and settings file: the first run's claim holds, a second
// run's claim fails and raises the first, and the claim goes with its holder.
#include "backends/posix/panel_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace saver {
namespace {

// A key of this test run alone: other programs of this user may hold panels of their own.
std::string Key(const std::string& saver) {
  return "/tmp/panel-instance-test-" + std::to_string(getpid()) + "/settings\n" + saver;
}

TEST(PanelInstance, TheFirstClaimHoldsAndASecondRaisesIt) {
  int raised = 0;
  auto first = std::make_unique<TPanelInstance>();
  first->OnRaise = [&raised] { ++raised; };
  ASSERT_TRUE(first->Claim(Key("beach")));
  EXPECT_GE(first->Descriptor(), 0);
  first->Serve();
  EXPECT_EQ(raised, 0) << "raised with nobody asking";

  TPanelInstance second;
  EXPECT_FALSE(second.Claim(Key("beach"))) << "two panels of one saver";
  EXPECT_EQ(second.Descriptor(), -1);
  first->Serve();
  EXPECT_EQ(raised, 1);
  TPanelInstance third;
  EXPECT_FALSE(third.Claim(Key("beach")));
  first->Serve();
  EXPECT_EQ(raised, 2) << "each start raises the panel once";

  // Another saver's panel is another claim.
  TPanelInstance garden;
  EXPECT_TRUE(garden.Claim(Key("garden")));

  // The claim goes with its holder: the next start shows its own panel.
  first.reset();
  TPanelInstance next;
  EXPECT_TRUE(next.Claim(Key("beach")));
}

}  // namespace
}  // namespace saver
