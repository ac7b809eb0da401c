#pragma once
// The configuration panel's view on the headless back end, for tests: it keeps what it was asked
// to show, lets a test act as the user (through the model and the events it was given), and runs
// a test's script when a modal form opens.
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/headless_windows.h"
#include "settings/config_panel_view.h"

namespace saver {

class THeadlessConfigView : public IConfigPanelView {
 public:
  bool ClaimPanel(const std::string& saverName) override {
    Claimed.push_back(saverName);
    return !OtherPanel;
  }
  void Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) override {
    Spec = spec;
    Model = &model;
    Events = std::move(events);
    Visible = true;
    ++Shown;
  }
  void Refresh() override { ++Refreshes; }
  void Hide() override { Visible = false; }
  ISurface& PreviewImage() override { return Preview; }
  int32_t SelectedEffectRow() override { return SelectedRow; }
  void ShowAbout(const TAboutSpec& about) override {
    About = about;
    ++AboutShown;
  }
  void ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) override {
    EditorSpec = spec;
    if (OnPlaylistEditor) OnPlaylistEditor(editor);
  }

  // Another run of the same saver shows its panel; the names claimed.
  bool OtherPanel = false;
  std::vector<std::string> Claimed;
  TConfigPanelSpec Spec;
  TSettingsPanelModel* Model = nullptr;
  TConfigPanelEvents Events;
  bool Visible = false;
  int Shown = 0, Refreshes = 0, AboutShown = 0;
  THeadlessSurface Preview;
  int32_t SelectedRow = -1;
  TAboutSpec About;
  TPlaylistEditorSpec EditorSpec;
  // What the user does in the playlist editor before closing it.
  std::function<void(TPlaylistEditorModel&)> OnPlaylistEditor;
};

}  // namespace saver
