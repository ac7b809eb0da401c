// The Flash control hosted in the display panel, and its installer (what it implements:
// flash_control.h).
#include "backends/win32/flash_control.h"

#include "backends/win32/windows_api.h"
#include <ole2.h>
#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <vector>

#include "backends/win32/win32_windows.h"
#include "backends/win32/windows_text.h"
#include "package/flash_block.h"
#include "package/package_reader.h"

namespace saver {

namespace {

// The Shockwave Flash control's class.
constexpr CLSID kFlashClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Its dispatch identifiers for "Movie" and "Playing".
constexpr DISPID kDispidMovie = 102;
constexpr DISPID kDispidPlaying = 125;
constexpr wchar_t kPanelClass[] = L"LumivaneSaverFlashPanel";
constexpr wchar_t kControlFileName[] = L"SWFLASH.OCX";
constexpr char kRegisterMessage[] = "Unable to register Macromedia Shockwave Flash.";

// Reporting the erase as done keeps the default handling from filling the panel with the class's
// brush, which would show between two pictures of the control.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class belongs to the whole process and its name can be registered only once, so the flag
// lets later players skip the step. A failed registration leaves the flag false: the next player
// tries again, and the current one stops when its window cannot be made.
void RegisterPanelClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW panel{};
  panel.cbSize = sizeof panel;
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = GetModuleHandleW(nullptr);
  panel.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  panel.lpszClassName = kPanelClass;
  registered = RegisterClassExW(&panel) != 0;
}

// The container's side of an in-place control: client site, in-place site and its frame. The
// control asks for the window it lives in and the place it takes there; everything a document
// host could offer beyond that is declined.
class TControlSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  TControlSite(HWND panel) : FPanel(panel) {}

  // IUnknown: the site lives as long as its player, which holds the first reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // COM needs one stable identity per object, so IUnknown is answered through the same base as
    // IOleClientSite on each call. IOleWindow is a base of both the in-place site and the frame,
    // and a cast has to pick one path; both lead to the same GetWindow.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow) *out = static_cast<IOleInPlaceFrame*>(this);
    else return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller gives back with Release.
    AddRef();
    return S_OK;
  }
  // A plain counter is enough because the site is used on the main thread only. It starts at 1 for
  // the player, so the site outlives the player's own Release if the control still holds a
  // reference.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of both the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = FPanel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  // Tells the control where it sits while it is being activated. The panel serves as frame and as
  // site, and a null document window means that the document window is the frame itself. Position
  // and clip are both the panel's full client area, in the panel's own coordinates.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame) {
      *frame = this;
      // The frame pointer is an out parameter, so it is counted like one from QueryInterface;
      // without this the control's Release would take away the player's reference.
      AddRef();
    }
    if (document) *document = nullptr;
    RECT client{};
    GetClientRect(FPanel, &client);
    if (position) *position = client;
    if (clip) *clip = client;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = FPanel;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line to share.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE says that the key was not used here, which leaves it to the control.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  // Borrowed from the player, which destroys the window only after it has released the site.
  HWND FPanel;
  ULONG FReferences = 1;
};

template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// One control in its own panel. Main thread only.
class TFlashPlayer : public IMoviePlayer {
 public:
  // Builds the chain from the outside in: panel, control, site, activation, then the interfaces
  // used later. A constructor that throws never gets its destructor run, so each failure after the
  // panel exists calls Destroy itself. The panel starts hidden and 1 by 1; SetBounds and
  // SetVisible bring it on screen.
  TFlashPlayer(TWin32WindowServices& windows) : FWindows(windows) {
    HWND main = FWindows.Main().Window().Handle();
    if (!main) throw EMoviePlayerError("no window to show movies in");
    RegisterPanelClass();
    FPanel = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 1, 1, main,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!FPanel) throw EMoviePlayerError("cannot make the movie's panel");
    FWindows.AddOwnChild(FPanel);
    // The main window's own drawing must not cover the movie.
    SetWindowLongPtrW(main, GWL_STYLE, GetWindowLongPtrW(main, GWL_STYLE) | WS_CLIPCHILDREN);
    // The control runs inside this process, so COM must already be initialised on this thread and
    // the registered control must match the program's bitness.
    const HRESULT created =
        CoCreateInstance(kFlashClass, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, reinterpret_cast<void**>(&FObject));
    if (FAILED(created) || !FObject) {
      Destroy();
      throw EMoviePlayerError("the Flash control cannot be created");
    }
    FSite = new TControlSite(FPanel);
    // The site has to be set before activation, because the control asks it for the parent window
    // and its place while DoVerb runs.
    FObject->SetClientSite(static_cast<IOleClientSite*>(FSite));
    RECT client{0, 0, 1, 1};
    if (FAILED(FObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(FSite), 0, FPanel,
                               &client)) ||
        FAILED(FObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&FDispatch)))) {
      Destroy();
      throw EMoviePlayerError("the Flash control cannot be placed");
    }
    // The result is not checked: without this interface FInPlace stays null, and SetBounds then
    // moves the panel only.
    FObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&FInPlace));
  }
  ~TFlashPlayer() override { Destroy(); }

  void SetMovie(const std::string& path) override {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The string passed to Invoke stays the caller's, so it is allocated here and freed by
    // VariantClear once the control has been called.
    value.bstrVal = SysAllocString(WideFromUtf8(path).c_str());
    Put(kDispidMovie, value);
    VariantClear(&value);
  }
  std::string Movie() const override {
    VARIANT value = Get(kDispidMovie);
    std::string path;
    // An answer of another type, or none at all, gives an empty path. The variant is cleared in
    // either case, since its string belongs to the receiver.
    if (value.vt == VT_BSTR && value.bstrVal) path = Utf8FromWide(value.bstrVal);
    VariantClear(&value);
    return path;
  }
  void SetBounds(const TRect& bounds) override {
    // An empty rectangle still gives a panel of 1 by 1, so the control is never placed in a zero
    // area.
    const int w = std::max(1, bounds.Width()), h = std::max(1, bounds.Height());
    SetWindowPos(FPanel, HWND_TOP, bounds.Left, bounds.Top, w, h, SWP_NOACTIVATE);
    // The panel is placed in the main window's coordinates, the control in the panel's. A movie of
    // 320 by 240 at left 40, top 30 puts the panel at 40, 30 and the control at 0, 0, 320, 240.
    RECT place{0, 0, w, h};
    if (FInPlace) FInPlace->SetObjectRects(&place, &place);
  }
  // SW_SHOWNA shows the panel without activating it, so the main window keeps its activation.
  void SetVisible(bool visible) override { ShowWindow(FPanel, visible ? SW_SHOWNA : SW_HIDE); }
  void SetInputEnabled(bool enabled) override { EnableWindow(FPanel, enabled); }
  void Play() override { Call(L"Play"); }
  void Stop() override { Call(L"Stop"); }
  void SetPlaying(bool playing) override {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = playing ? VARIANT_TRUE : VARIANT_FALSE;
    Put(kDispidPlaying, value);
  }
  bool IsPlaying() const override {
    VARIANT result = Call(L"IsPlaying");
    // The answer is accepted as a Boolean or as a 32-bit integer; a failed call leaves the variant
    // empty, which counts as not playing.
    const bool playing = (result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE) || (result.vt == VT_I4 && result.lVal);
    VariantClear(&result);
    return playing;
  }
  void Rewind() override { Call(L"Rewind"); }
  // The control counts frames from 0 and callers from 1: an answer of 0 becomes frame 1, and 11
  // becomes 12. A call without an answer also reads as 1, because an empty variant converts to 0.
  int32_t CurrentFrame() const override { return Number(Call(L"CurrentFrame")) + 1; }
  int32_t TotalFrames() const override { return Number(GetNamed(L"TotalFrames")); }

 private:
  // Takes over the variant it is given and clears it, so callers can pass a call's result straight
  // in. What cannot be converted to an integer gives 0.
  static int32_t Number(VARIANT value) {
    VARIANT number;
    VariantInit(&number);
    int32_t n = 0;
    if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4))) n = number.lVal;
    VariantClear(&value);
    return n;
  }

  // Looks the name up on each call. A name the control does not have gives DISPID_UNKNOWN, which
  // Invoke turns into an empty result, so optional members need no test of their own.
  DISPID IdOf(const wchar_t* name) const {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FDispatch) FDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
  }
  // The one way to the control for calls, reads and writes. Errors are not reported: the variant
  // stays empty when there is no interface or no such member. The caller owns the result and has
  // to clear it.
  VARIANT Invoke(DISPID id, WORD kind, DISPPARAMS& params) const {
    VARIANT result;
    VariantInit(&result);
    if (FDispatch && id != DISPID_UNKNOWN)
      FDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, &result, nullptr, nullptr);
    return result;
  }
  VARIANT Call(const wchar_t* name) const {
    DISPPARAMS none{};
    return Invoke(IdOf(name), DISPATCH_METHOD, none);
  }
  VARIANT Get(DISPID id) const {
    DISPPARAMS none{};
    return Invoke(id, DISPATCH_PROPERTYGET, none);
  }
  VARIANT GetNamed(const wchar_t* name) const {
    DISPPARAMS none{};
    // Both flags are given so that the member is found whether the control offers it as a property
    // or as a method.
    return Invoke(IdOf(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, none);
  }
  void Put(DISPID id, VARIANT& value) {
    // Automation requires the new value of a property to be passed as an argument named
    // DISPID_PROPERTYPUT; without that name the write is refused.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    VARIANT result = Invoke(id, DISPATCH_PROPERTYPUT, params);
    VariantClear(&result);
  }

  // Serves the destructor and the failed constructor alike, so each member may still be null, and
  // is null again afterwards. The control is closed while its site and panel still exist, then
  // detached from the site so that it drops its references. The panel goes last because the
  // control's window lives in it.
  void Destroy() {
    ReleaseAndClear(FInPlace);
    ReleaseAndClear(FDispatch);
    if (FObject) {
      FObject->Close(OLECLOSE_NOSAVE);
      FObject->SetClientSite(nullptr);
    }
    ReleaseAndClear(FObject);
    if (FSite) FSite->Release();
    FSite = nullptr;
    if (FPanel) {
      // The window services must forget the handle before it stops being valid.
      FWindows.RemoveOwnChild(FPanel);
      DestroyWindow(FPanel);
    }
    FPanel = nullptr;
  }

  TWin32WindowServices& FWindows;
  HWND FPanel = nullptr;
  IOleObject* FObject = nullptr;
  IOleInPlaceObject* FInPlace = nullptr;
  IDispatch* FDispatch = nullptr;
  TControlSite* FSite = nullptr;
};

// Starts a process hidden and waits for its end: its exit code, or -1 (after the system's text
// for the error, shown in a message box) when it does not start.
int RunAndWait(std::wstring commandLine, WORD show, const std::string& title) {
  // The command's and the current folder's buffers are the system's own sizes.
  if (commandLine.size() > 511) commandLine.resize(511);
  wchar_t folder[256] = {};
  GetCurrentDirectoryW(256, folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, which is why the function takes its own copy.
  // If the current folder could not be read, null lets the child inherit it.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE,
                      nullptr, folder[0] ? folder : nullptr, &startup, &process)) {
    // The system allocates the text, which LocalFree gives back; it stays null when the error has
    // no text, and the box is then empty.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    MessageBoxW(nullptr, text ? text : L"", WideFrom1252(title).c_str(), MB_OK);
    if (text) LocalFree(text);
    return -1;
  }
  // Blocks the calling thread without handling its window messages until the process ends.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(code);
}

// The buffer holds the longest path Windows allows, so long paths are not cut. On failure the
// length is 0 and the result is empty.
std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
  return std::wstring(buffer.data(), n);
}

}  // namespace

// The path goes in without quotes, so a space would split it into two arguments; that is why the
// short form is asked for. The /s switch keeps the tool from showing its own message boxes.
std::wstring FlashRegistrationCommand(const std::wstring& systemFolder, const std::wstring& controlShortPath) {
  return systemFolder + L"\\regsvr32.exe /s " + controlShortPath;
}

void TFlashControls::Prepare(const TMoviePlayerBlock& block) {
  TPackage package;
  package.FilePath = block.ProgramPath;
  package.Start = block.Position;
  package.Fixed.FlashSize = int32_t(block.Size);
  try {
    // A Linux saver's block holds the web player's files: no control to create or install.
    FLinuxBlock = FlashBlockKind(package) == TFlashBlockKind::PlayerFiles;
  } catch (const TPackageError&) {
    FLinuxBlock = false;
  }
  // Returning without an error lets the saver start; CreateMoviePlayer refuses later, when a movie
  // is asked for.
  if (FLinuxBlock) return;
  IUnknown* control = nullptr;
  const HRESULT created =
      CoCreateInstance(kFlashClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control));
  if (FAILED(created) || !control) throw EMoviePlayerError("the Flash control is not installed");
  // The control was created only to prove that it can be; each player makes its own.
  control->Release();
}

// Relies on Prepare having run, since that is where the kind of block is found out.
std::unique_ptr<IMoviePlayer> TFlashControls::CreateMoviePlayer() {
  if (FLinuxBlock) throw EMoviePlayerError("the saver carries a Flash player for Linux");
  return std::make_unique<TFlashPlayer>(FWindows);
}

// Finds the package from the end of the program file, copies the control out of it, writes it to
// the system folder and has it registered. Each failed check returns false before anything is
// written.
bool TFlashControls::InstallPlayer(const std::string& programPath, bool showMessages) {
  const std::wstring program = programPath.empty() ? OwnProgramPath() : WideFromUtf8(programPath);
  const std::string title = "Screen Saver";
  // The control's bytes: the first FlashSize bytes of the package, stored as is.
  TPackage package;
  std::vector<char> control;
  {
    std::ifstream in(program.c_str(), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const int64_t size = in.tellg();
    if (size < int64_t(kPackageTailSize)) return false;
    std::vector<uint8_t> tail(kPackageTailSize);
    in.seekg(size - int64_t(kPackageTailSize));
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
    if (!in || std::string_view(reinterpret_cast<const char*>(tail.data()) + kFixedSizeInfoSize, kPackageMagic.size()) !=
                   kPackageMagic)
      return false;
    package.Fixed = DecodeFixedSizeInfo(std::span<const uint8_t>(tail.data(), size_t(kFixedSizeInfoSize)));
    // Both sizes come from the file, so they are checked against it before memory is allocated or
    // a position computed. In a file of 1000000 bytes with a package of 600000, the package starts
    // at 400000, and a Flash size of 250000 covers bytes 400000 to 649999.
    if (package.Fixed.FlashSize <= 0 || package.Fixed.PackageSize < int32_t(kPackageTailSize) ||
        package.Fixed.PackageSize > size || package.Fixed.FlashSize > package.Fixed.PackageSize)
      return false;
    control.resize(size_t(package.Fixed.FlashSize));
    in.seekg(size - package.Fixed.PackageSize);
    in.read(control.data(), std::streamsize(control.size()));
    if (!in) return false;
  }
  // Another system's player (the web player's files) is no control.
  if (control.size() >= kFlashPlayerFilesMagic.size() &&
      std::string_view(control.data(), kFlashPlayerFilesMagic.size()) == kFlashPlayerFilesMagic)
    return false;

  wchar_t systemFolder[2048] = {};
  // One element less than the buffer is offered, so the last zero always ends the string; the
  // short path below is handled the same way.
  GetSystemDirectoryW(systemFolder, 2047);
  const std::wstring target = std::wstring(systemFolder) + L"\\" + kControlFileName;
  {
    std::ofstream out(target.c_str(), std::ios::binary | std::ios::trunc);
    out.write(control.data(), std::streamsize(control.size()));
    if (!out) {
      // Without the right to write the system folder (not an administrator) nothing can be
      // installed: said, and the start goes on to its missing-control message.
      if (showMessages) MessageBoxW(nullptr, WideFrom1252(kRegisterMessage).c_str(), WideFrom1252(title).c_str(),
                                    MB_OK | MB_ICONWARNING);
      return false;
    }
  }
  bool registered = false;
  // Loading the written file shows that Windows accepts it as a library for this process, and the
  // export shows that it can register itself. Only then is the registration tool started.
  HMODULE library = LoadLibraryW(target.c_str());
  if (library) {
    if (GetProcAddress(library, "DllRegisterServer")) {
      wchar_t shortPath[2048] = {};
      // Where no short name can be had, the full path is used instead.
      if (!GetShortPathNameW(target.c_str(), shortPath, 2047)) wcsncpy(shortPath, target.c_str(), 2047);
      RunAndWait(FlashRegistrationCommand(systemFolder, shortPath), SW_HIDE, title);
      registered = true;
    }
    FreeLibrary(library);
  }
  return registered;
}

}  // namespace saver
