#pragma once
// The configuration panel as data: one table with a row per control (its page, kind, name,
// caption, what it binds to and its designed rectangle), and what follows from it for a given
// package. A back end's view interprets the table: it makes a control of each kind, sets and
// reads its value through the model's bindings, and forwards its events; it places the controls
// from their rectangles (scaled to its font) or packs them in row order. Adding a control to the
// panel is a row here (and a binding in the model when it shows a setting).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/config_panel_layout.h"
#include "settings/settings_panel_model.h"
#include "settings/translations.h"

namespace saver {

enum class TPanelControlKind : uint8_t {
  Page,         // a page of the page control (its rectangle: the page's client area)
  PageControl,  // the pages' tabs, tab width and height below
  Banner,       // the package's banner picture, centred in a lowered frame; a click is its event
  Group,        // a group box with a caption; the rows after it on its page are in it
  Label,
  CheckBox,
  RadioButton,  // the radio buttons of one binding kind are one group
  Button,
  SpinEdit,     // a number field with arrows, its range from its binding
  TrackBar,     // its range from its binding; it stretches along its line
  CheckList,    // the effect list: rows with tick boxes, a click anywhere is its event
  Preview,      // the transition preview's picture, of its own pixel size
};

inline constexpr int32_t kPageTabWidth = 76;
inline constexpr int32_t kPageTabHeight = 20;

// The panel's events, raised by its buttons, banner and effect list.
enum class TPanelEvent : uint8_t { None, BannerClick, AboutClick, WebsiteClick, PlaylistEditorClick, CloseClick, EffectsClick };

// When a control shows, or can be used, as the package, the machine or the model say.
enum class TPanelRule : uint8_t {
  Always,
  Never,            // the credit line, designed but never shown
  BannerStrip,      // the package carries a banner
  WebPage,          // the package names a web page
  PlaylistChoice,   // the package lets the user choose an own playlist
  ShuffleChoices,   // not with one melody and no own playlist
  DualMonitor,      // the machine has a second monitor
  BuiltInPlaylist,  // the package has built-in music
  PositionChoice,   // the chosen size leaves room around the picture (the model says)
};

// How a control's place follows the others'.
enum TPanelPlacement : uint8_t {
  kPlaceDesigned = 0,
  // A label as wide as its text: the controls after it on its line move with its right edge, up to
  // a label or a track bar, which keeps its right end and gives way.
  kPlaceFitText = 1,
  // The text keeps to the right edge; fitted, the label grows to the left, and a track bar before
  // it on its line gives way.
  kPlaceAlignRight = 2,
  // Keeps its distance from its group's bottom edge when the group changes height.
  kPlaceAnchorBottom = 4,
  // Its height is the playlist group's height the package leaves (TConfigPanelLayout).
  kPlacePlaylistHeight = 8,
};

// The design's font: its base units (the average width of a letter, the height of a line) in
// pixels. A view whose font is larger scales the designed sizes by its own units over these.
inline constexpr int32_t kDesignBaseUnitX = 6;
inline constexpr int32_t kDesignBaseUnitY = 13;

// A designed rectangle: pixels of the panel's design font, in its parent's client area: the
// panel's for the rows on the panel, the page's for the rows on a page.
struct TPanelRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  constexpr int32_t Right() const { return X + Width; }
  constexpr int32_t Bottom() const { return Y + Height; }
  friend constexpr bool operator==(const TPanelRect&, const TPanelRect&) = default;
};

struct TPanelControl {
  std::optional<TPanelPage> Page = std::nullopt;  // none: on the panel itself; a page's row: the page it is
  TPanelControlKind Kind = TPanelControlKind::Label;
  const char* Name = "";
  const char* Caption = nullptr;  // the designed caption (with its "&" accelerator); none: no text
  const char* Suffix = "";        // put after the translation
  bool Translated = true;
  TPanelBinding Binding = {};
  TPanelEvent Event = TPanelEvent::None;
  TPanelRect Rect;
  TPanelRule Shown = TPanelRule::Always;
  TPanelRule Enabled = TPanelRule::Always;
  uint8_t Placement = kPlaceDesigned;
};

// The panel's controls in the order a user meets them (and Tab walks them): the banner strip, the
// page control, each page followed by its groups, each group followed by its controls, the
// buttons on the right, the credit line.
std::span<const TPanelControl> PanelControls();
// The row of that name; none when the panel has no such control.
std::optional<size_t> PanelControlIndex(std::string_view name);

// What a row is in: the page control for a page, the page for a group, the group for a control
// on a page; none for the rows on the panel itself.
std::optional<size_t> PanelParentOf(size_t row);
// The rows in `parent` (none: on the panel itself), in table order.
std::vector<size_t> PanelChildrenOf(std::optional<size_t> parent);

// The control's caption: its designed text translated, with its suffix; empty without one.
std::string PanelCaption(const TPanelControl& control, const TTranslations& translations);
// Every captioned control's caption by control name ("btnAbout", "tsGeneral", ...).
std::map<std::string, std::string> RenameFormControls(const TTranslations& translations);

// Whether the control is part of the panel for this package at all: not when its page is hidden,
// nor the banner strip without a banner, nor the credit line (the form is made lower instead).
bool PanelControlMade(const TPanelControl& control, const TConfigPanelLayout& layout);
// Whether the control shows for this package and machine (a page's rows go with their page).
bool PanelControlShown(const TPanelControl& control, const TConfigPanelLayout& layout);
// Whether the user can use it now.
bool PanelControlEnabled(const TPanelControl& control, const TConfigPanelLayout& layout,
                         const TSettingsPanelModel& model);

// Every row's designed rectangle (indexed as PanelControls()) as this package has the panel: the
// rows below a missing banner strip move up by its height, the playlist group takes its height and
// the controls anchored to its bottom follow.
std::vector<TPanelRect> PanelControlRects(const TConfigPanelLayout& layout);
// The form's client size as designed: the whole panel less what the package leaves out.
TPanelRect PanelClientRect(const TConfigPanelLayout& layout);

// For a view that places the controls itself: `rects` (indexed as PanelControls(), in any unit)
// once the labels that fit their text have the width `textWidth` gives for their row (same unit).
void FitPanelLabels(std::vector<TPanelRect>& rects, const std::function<int32_t(size_t row)>& textWidth);

// For a view that packs the controls: the rows of one parent as lines from top to bottom (rows
// whose rectangles share height), each line as columns from left to right (rows whose rectangles
// share width), each column's rows from top to bottom.
struct TPanelColumn {
  std::vector<size_t> Rows;
  bool Stretches = false;  // holds a control that takes the line's room (a track bar, a list, the pages)
  bool LastAtBottom = false;  // its last row ends where the line ends: it keeps to the bottom
};
using TPanelLine = std::vector<TPanelColumn>;
std::vector<TPanelLine> PanelLines(const std::vector<size_t>& rows, const std::vector<TPanelRect>& rects);

}  // namespace saver
