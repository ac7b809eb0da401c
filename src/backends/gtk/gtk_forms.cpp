// The configuration panel's modal forms on GTK 3: the About form and the playlist editor. Their
// texts come from the package in Windows-1252 and go to GTK in UTF-8.
#include <cstring>

#include "backends/gtk/gtk_config_view.h"

namespace saver {

namespace {

// Looks up the text the package gives for a control; a control missing from Captions gets the
// fallback, so without an entry for "btnClose" the button reads "Close". The result is not yet
// UTF-8: callers pass it through GtkText or GtkMnemonic before GTK sees it.
std::string CaptionOf(const TPlaylistEditorSpec& spec, const char* control, const char* fallback) {
  auto found = spec.Captions.find(control);
  return found == spec.Captions.end() ? fallback : found->second;
}

// The playlist editor's widgets and model, for its handlers.
struct TEditor {
  TPlaylistEditorModel* Model = nullptr;
  const TPlaylistEditorSpec* Spec = nullptr;
  GtkWidget* Dialog = nullptr;
  GtkWidget* List = nullptr;
  // Owned by the tree view once ShowPlaylistEditor has dropped its own reference, so it is valid
  // only while List exists.
  GtkListStore* Store = nullptr;
  std::vector<GtkWidget*> RowButtons;  // Remove, Remove All, Up, Down, Play, Stop
  // True while Show rebuilds the list, so that the selection handler can tell the program's
  // changes from the user's.
  bool Updating = false;

  // Rebuilds the list, the selection and the button states from the model, which holds the real
  // state. The handlers that change the rows call it after the model has done its work; calling it
  // earlier would display the old rows.
  void Show() {
    // Clearing the rows and selecting one both emit "changed". Without the flag the handler would
    // write passing selections back into the model in the middle of the rebuild.
    Updating = true;
    gtk_list_store_clear(Store);
    for (const std::string& path : Model->Rows()) {
      GtkTreeIter iter;
      gtk_list_store_append(Store, &iter);
      gtk_list_store_set(Store, &iter, 0, path.c_str(), -1);
    }
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(List));
    // A negative index means that nothing is selected. Otherwise it has to be a row of the list
    // just filled, since it is turned directly into a tree path.
    if (Model->Selected() >= 0) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(Model->Selected(), -1);
      gtk_tree_selection_select_path(selection, path);
      gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(List), path, nullptr, FALSE, 0, 0);
      gtk_tree_path_free(path);
    }
    // One answer of the model serves all these buttons. Add is not among them, so it stays usable
    // when the others are greyed out.
    for (GtkWidget* button : RowButtons) gtk_widget_set_sensitive(button, Model->ButtonsEnabled());
    Updating = false;
  }

  // Lets the user pick files in a nested modal dialog and hands their paths to the model in one
  // call. Cancelling takes the same way with an empty vector, so the model's handler has to accept
  // that.
  void Add() {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(GtkText(CaptionOf(*Spec, "btnMelodyAdd", "Add")).c_str(),
                                                     GTK_WINDOW(Dialog), GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
    if (!Model->InitialFolder().empty())
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), Model->InitialFolder().c_str());
    for (const TAudioFileFilter& f : kAudioFileFilters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.Name);
      // Patterns match case-sensitively here: the upper-case form of each is added too.
      std::string patterns = f.Patterns;
      size_t start = 0;
      // Splits the pattern list at semicolons. With "*.mid;*.wav" the first pass takes "*.mid" and
      // sets start to 6; the second finds no semicolon, takes "*.wav" up to 11 and sets start to
      // 12, past the size, which ends the loop.
      while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        gtk_file_filter_add_pattern(filter, pattern.c_str());
        // The cast matters: toupper is undefined for negative values, which a plain char can hold.
        for (char& c : pattern) c = char(std::toupper(static_cast<unsigned char>(c)));
        gtk_file_filter_add_pattern(filter, pattern.c_str());
        start = end + 1;
      }
      // The chooser takes ownership of the filter, so it is not released here.
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    std::vector<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      // The caller owns both the list and its strings. Each name is copied before its g_free, and
      // g_slist_free then releases just the list nodes.
      GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
      for (GSList* item = files; item; item = item->next) {
        chosen.emplace_back(static_cast<char*>(item->data));
        g_free(item->data);
      }
      g_slist_free(files);
    }
    // gtk_dialog_run leaves the dialog alive, so it must be destroyed here, on cancel too. The
    // names have to be read before this.
    gtk_widget_destroy(chooser);
    Model->btnMelodyAddClick(chosen);
    Show();
  }
};

// Makes a button that shows only a themed icon; the tooltip is its one readable text.
GtkWidget* IconButton(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  return button;
}

}  // namespace

// Builds the form, runs it modally and destroys it before returning. The link's handler keeps a
// pointer to `about`, which is sound because the widgets are gone by the time the caller's object
// can go away.
void TGtkConfigView::ShowAbout(const TAboutSpec& about) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), GtkText(about.Caption).c_str());
  // The parent is needed both to keep the form above the panel and for centring on it below.
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(FWindow));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(row), 16);
  GtkWidget* icon = gtk_image_new_from_icon_name("preferences-desktop-screensaver", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  GtkWidget* title = gtk_label_new(nullptr);
  // Escaping keeps a title such as "A & B" from being read as markup, which would make the label
  // reject the whole string. The result is allocated by GLib, hence the g_free.
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", GtkText(about.Title).c_str());
  gtk_label_set_markup(GTK_LABEL(title), markup);
  g_free(markup);
  gtk_widget_set_halign(title, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(column), title, FALSE, FALSE, 0);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  // With no horizontal scrolling the label has to wrap to the width it is given; a vertical bar
  // appears when the text is taller than the area.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scroll, 281, 85);
  GtkWidget* text = gtk_label_new(GtkText(about.Text).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_label_set_yalign(GTK_LABEL(text), 0);
  // A label cannot scroll by itself; GTK 3 puts it in a viewport when it is added to the scrolled
  // window.
  gtk_container_add(GTK_CONTAINER(scroll), text);
  gtk_box_pack_start(GTK_BOX(column), scroll, TRUE, TRUE, 0);
  if (!about.Link.empty()) {
    const std::string address = GtkText(about.Link);
    GtkWidget* link = gtk_link_button_new_with_label(address.c_str(), address.c_str());
    gtk_widget_set_name(link, "Link");
    gtk_widget_set_halign(link, GTK_ALIGN_START);
    // The shell opens it, as every address of the saver.
    g_signal_connect(link, "activate-link", G_CALLBACK(+[](GtkLinkButton*, gpointer data) -> gboolean {
                       const auto* spec = static_cast<const TAboutSpec*>(data);
                       if (spec->LinkClick) spec->LinkClick();
                       // TRUE marks the signal as handled, which stops the link button from
                       // opening the address itself as well. Without a LinkClick callback a click
                       // therefore does nothing.
                       return TRUE;
                     }),
                     const_cast<TAboutSpec*>(&about));
    gtk_box_pack_start(GTK_BOX(column), link, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), row, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GtkMnemonic(about.CloseCaption).c_str(), GTK_RESPONSE_CLOSE);
  // Makes Enter close the form.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk_widget_show_all(dialog);
  // Runs a nested main loop until there is a response, including the closing of the window. The
  // answer is ignored because there is nothing to choose.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Builds the editor, wires its controls to the model and runs it modally. Edits reach the model at
// once, so closing is not a confirmation and there is nothing to undo. The handlers point at the
// local `editor`, which therefore has to outlive the widgets.
void TGtkConfigView::ShowPlaylistEditor(TPlaylistEditorModel& model, const TPlaylistEditorSpec& spec) {
  TEditor editor;
  editor.Model = &model;
  editor.Spec = &spec;
  editor.Dialog = gtk_dialog_new();
  GtkWidget* dialog = editor.Dialog;
  gtk_window_set_title(GTK_WINDOW(dialog), GtkText(CaptionOf(spec, "TPlaylistWindow", "My Playlist")).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(FWindow));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 486, 320);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);

  editor.Store = gtk_list_store_new(1, G_TYPE_STRING);
  editor.List = gtk_tree_view_new_with_model(GTK_TREE_MODEL(editor.Store));
  // The view has taken its own reference. Dropping this one leaves the view as owner, so the store
  // is freed together with the dialog.
  g_object_unref(editor.Store);
  gtk_widget_set_name(editor.List, "lbMelodies");
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(editor.List), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(editor.List), -1, "", gtk_cell_renderer_text_new(),
                                              "text", 0, nullptr);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(editor.List)), "changed",
                   G_CALLBACK(+[](GtkTreeSelection* selection, gpointer data) {
                     TEditor& e = *static_cast<TEditor*>(data);
                     // A change made by Show comes from the model and must not be sent back to it.
                     if (e.Updating) return;
                     GtkTreeModel* m = nullptr;
                     GtkTreeIter iter;
                     // With no row selected the model keeps its last selection.
                     if (!gtk_tree_selection_get_selected(selection, &m, &iter)) return;
                     GtkTreePath* path = gtk_tree_model_get_path(m, &iter);
                     // The store is flat, so the first index is the row number: the third row
                     // gives Select(2). The indices belong to the path and must be read before it
                     // is freed.
                     e.Model->Select(gtk_tree_path_get_indices(path)[0]);
                     gtk_tree_path_free(path);
                   }),
                   &editor);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroll), editor.List);
  gtk_box_pack_start(GTK_BOX(row), scroll, TRUE, TRUE, 0);

  GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  // The dots are added after the conversion, as a sign that the button opens another dialog; the
  // chooser's title in Add uses the same caption without them.
  GtkWidget* add = gtk_button_new_with_mnemonic((GtkMnemonic(CaptionOf(spec, "btnMelodyAdd", "Add")) + "...").c_str());
  GtkWidget* remove = gtk_button_new_with_mnemonic(GtkMnemonic(CaptionOf(spec, "btnMelodyDelete", "Remove")).c_str());
  GtkWidget* removeAll = gtk_button_new_with_mnemonic(GtkMnemonic(CaptionOf(spec, "btnMelodyDelAll", "Remove All")).c_str());
  GtkWidget* up = IconButton("go-up", "Up");
  GtkWidget* down = IconButton("go-down", "Down");
  GtkWidget* play = IconButton("media-playback-start", "Play");
  GtkWidget* stop = IconButton("media-playback-stop", "Stop");
  const std::pair<GtkWidget*, const char*> names[] = {{add, "btnMelodyAdd"}, {remove, "btnMelodyDelete"},
                                                      {removeAll, "btnMelodyDelAll"}, {up, "btnMelodyUp"},
                                                      {down, "btnMelodyDown"}, {play, "btnPlay"}, {stop, "btnStop"}};
  for (const auto& [widget, name] : names) gtk_widget_set_name(widget, name);
  // Has to be filled before the first Show, which sets the sensitivity of these buttons.
  editor.RowButtons = {remove, removeAll, up, down, play, stop};
  using TAction = void (*)(TEditor&);
  // Connects a button to an action. The action is stored on the button and fetched by one shared
  // handler, because the signal's single data pointer already carries the editor. Actions must be
  // lambdas without captures, since only those convert to the plain function pointer TAction.
  auto connect = [&editor](GtkWidget* button, TAction action) {
    g_object_set_data(G_OBJECT(button), "saver-action", reinterpret_cast<gpointer>(action));
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer data) {
                       auto act = reinterpret_cast<TAction>(g_object_get_data(G_OBJECT(b), "saver-action"));
                       act(*static_cast<TEditor*>(data));
                     }),
                     &editor);
  };
  connect(add, [](TEditor& e) { e.Add(); });
  connect(remove, [](TEditor& e) {
    e.Model->btnMelodyDeleteClick();
    e.Show();
  });
  connect(removeAll, [](TEditor& e) {
    e.Model->btnMelodyDelAllClick();
    e.Show();
  });
  connect(up, [](TEditor& e) {
    e.Model->btnMelodyUpClick();
    e.Show();
  });
  connect(down, [](TEditor& e) {
    e.Model->btnMelodyDownClick();
    e.Show();
  });
  // Play and Stop leave the rows alone, so no Show follows; their callbacks are optional.
  connect(play, [](TEditor& e) {
    if (e.Spec->PlayClick) e.Spec->PlayClick();
  });
  connect(stop, [](TEditor& e) {
    if (e.Spec->StopClick) e.Spec->StopClick();
  });
  gtk_box_pack_start(GTK_BOX(side), add, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(side), remove, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(side), removeAll, FALSE, FALSE, 0);
  GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(arrows), up, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(arrows), down, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(side), arrows, FALSE, FALSE, 0);
  GtkWidget* previewLabel = gtk_label_new(GtkText(CaptionOf(spec, "lblSoundPreview", "Sound Preview")).c_str());
  gtk_box_pack_start(GTK_BOX(side), previewLabel, FALSE, FALSE, 8);
  GtkWidget* transport = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(transport), play, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(transport), stop, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(side), transport, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), side, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  GtkWidget* close = gtk_dialog_add_button(GTK_DIALOG(dialog), GtkMnemonic(CaptionOf(spec, "btnClose", "Close")).c_str(),
                                           GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(close, "btnClose");
  // The first fill needs Store, List and RowButtons set. Doing it before the dialog appears means
  // the user never sees an empty list or wrong button states.
  editor.Show();
  gtk_widget_show_all(dialog);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // Must come before the return: the signal handlers hold the address of `editor`, which ends with
  // this function.
  gtk_widget_destroy(dialog);
}

}  // namespace saver
