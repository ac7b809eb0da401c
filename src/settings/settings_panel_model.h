#pragma once
// The state of the configuration panel's setting controls and their click rules, free of any
// toolkit: the panel binds its widgets to this model, LoadSettings puts the stored settings into
// it and WrittenSettings gives back what closing the panel stores.
#include <cstdint>
#include <optional>
#include <utility>

#include "settings/effect_list.h"
#include "settings/settings.h"

namespace saver {

// The controls are named as on the panel.
enum class TPanelCheckBox {
  cbDesktop,
  cbLoop,
  cbMute,
  cbShuffle,
  cbPlayOneRandom,
  cbExitMouseMove,
  cbExitMouseButton,
  cbExitKeyboard,
  cbExitEscape,
  cbDisableDualMonitor,
};
inline constexpr int kPanelCheckBoxCount = 10;

enum class TSizeButton { rbSizeResize, rbSizeResizeBig, rbSizeStretch, rbSizeNone };
enum class TPositionButton { rbPosCenter, rbPosRandom };
enum class TOrderButton { rbSequential, rbRandom, rbMixed };

// What a control of the panel shows of the model and changes in it (the panel's table gives each
// control its binding), so that a view routes every control through the same few calls.
enum class TPanelValue : uint8_t {
  None,
  CheckBox,        // Item: a TPanelCheckBox
  OrderButton,     // Item: a TOrderButton
  SizeButton,      // Item: a TSizeButton
  PositionButton,  // Item: a TPositionButton
  PlaylistButton,  // Item: 0 rbPlayBuiltIn, 1 rbPlayMyOwn
  Seconds,         // edSeconds
  EffectSpeed,     // tbEffectSpeed
  Effects,         // lbEffects
  SelectAll,       // btnSelectAll
  SelectNone,      // btnSelectNone
  OnlyTicked,      // cbOnlyTicked: the effect list shows only the ticked effects (not a setting)
};

struct TPanelBinding {
  TPanelValue Value = TPanelValue::None;
  int32_t Item = 0;
  friend constexpr bool operator==(TPanelBinding, TPanelBinding) = default;
};

// Tags of the size group: the size part of "Stretch".
inline constexpr int32_t kSizeTagResize = 0;
inline constexpr int32_t kSizeTagStretch = 1;
inline constexpr int32_t kSizeTagNone = 2;
inline constexpr int32_t kSizeTagResizeBig = 4;

class TSettingsPanelModel {
 public:
  static constexpr int32_t kSecondsMin = 1;
  static constexpr int32_t kSecondsMax = 60;
  static constexpr int32_t kEffectSpeedMin = 1;
  static constexpr int32_t kEffectSpeedMax = 10;

  // The controls as designed.
  TSettingsPanelModel();

  // Puts the settings into the controls. Only the size and position handlers run, so that the
  // group tags and the position group's enabled state match the buttons; the exit rule does not.
  // The dual monitor group is shown only with more than one monitor.
  void LoadSettings(const TSettings& settings, int32_t monitorCount);
  // What closing the panel stores.
  TSettings WrittenSettings() const;

  // edSeconds, a spin edit limited to 1..60.
  int32_t Seconds() const { return FSeconds; }
  void SetSeconds(int32_t seconds);

  // gbOrder: no button is selected as designed.
  std::optional<TOrderButton> OrderButton() const { return FOrderButton; }
  int32_t OrderTag() const { return FOrderTag; }

  // gbSize and gbPosition.
  TSizeButton SizeButton() const { return FSizeButton; }
  int32_t SizeTag() const { return FSizeTag; }
  TPositionButton PositionButton() const { return FPositionButton; }
  int32_t PositionTag() const { return FPositionTag; }
  // The position group and its buttons.
  bool PositionEnabled() const { return FPositionEnabled; }

  // A user's click on a radio button: it becomes selected and its group's handler runs.
  void Click(TSizeButton button);
  void Click(TPositionButton button);
  void Click(TOrderButton button);
  // The groups' handlers; they follow the selected button.
  void rbSizeResizeClick();
  void rbPosCenterClick();
  void rbSequentialClick();

  bool Checked(TPanelCheckBox box) const { return FChecked[Index(box)]; }
  // Sets a box as a program does: no click rule runs.
  void SetChecked(TPanelCheckBox box, bool checked) { FChecked[Index(box)] = checked; }
  // A user's click on a check box: it toggles, and an exit box then runs cbExitKeyboardClick.
  void Click(TPanelCheckBox box);
  // At least one exit condition stays ticked: the clicked box is ticked again when it was the last.
  void cbExitKeyboardClick(TPanelCheckBox sender);

  // lbEffects.
  TCheckListModel& Effects() { return FEffects; }
  const TCheckListModel& Effects() const { return FEffects; }
  void btnSelectAllClick() { FEffects.SetAllChecked(true); }
  void btnSelectNoneClick() { FEffects.SetAllChecked(false); }

  // tbEffectSpeed, a track bar from 1 to 10.
  int32_t EffectSpeed() const { return FEffectSpeed; }
  void SetEffectSpeed(int32_t speed);

  // rbPlayMyOwn; rbPlayBuiltIn is its other side.
  bool PlayMyOwn() const { return FPlayMyOwn; }
  void SetPlayMyOwn(bool playMyOwn) { FPlayMyOwn = playMyOwn; }

  // gbDualMonitor.
  bool DualMonitorVisible() const { return FDualMonitorVisible; }

  // The controls by their bindings.
  // A check box ticked, a radio button selected.
  bool IsOn(TPanelBinding binding) const;
  // A user's click on the control: a check box toggles and a radio button becomes selected, each
  // with its group's rule; the selection buttons tick or untick every effect. False when a click
  // on such a control changes nothing here (its view does the rest).
  bool Click(TPanelBinding binding);
  // The number a spin edit or a track bar shows, the range it offers, and the user's new number
  // (limited to the range).
  int32_t Value(TPanelBinding binding) const;
  static std::pair<int32_t, int32_t> Range(TPanelBinding binding);
  void SetValue(TPanelBinding binding, int32_t value);

 private:
  static int Index(TPanelCheckBox box) { return static_cast<int>(box); }

  int32_t FSeconds = 5;
  std::optional<TOrderButton> FOrderButton;
  int32_t FOrderTag = 0;
  TSizeButton FSizeButton = TSizeButton::rbSizeResize;
  int32_t FSizeTag = kSizeTagResize;
  TPositionButton FPositionButton = TPositionButton::rbPosCenter;
  int32_t FPositionTag = 0;
  bool FPositionEnabled = false;
  bool FChecked[kPanelCheckBoxCount] = {};
  TCheckListModel FEffects;
  int32_t FEffectSpeed = 4;
  bool FPlayMyOwn = false;
  bool FDualMonitorVisible = false;
};

}  // namespace saver
