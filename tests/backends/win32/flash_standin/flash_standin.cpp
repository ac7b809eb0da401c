// The stand-in control: an in-process COM server under the Flash control's class. In place in a
// container's window it shows a known picture: a magenta field with a black bar that moves one
// step per frame of the movie given in "Movie" (its frame count and rate from the movie's
// header, stored movies only; 24 frames at 12 a second otherwise). IsPlaying is true from Play
// until the last frame has been shown or Stop. "Playing" (125) may be set; "Movie" is 102.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstdio>
#include <string>

namespace {

constexpr CLSID kClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The same class as kClass in its text form. The two must agree: COM finds the library by this
// registry key, and DllGetClassObject compares the binary form.
constexpr wchar_t kClassKey[] = L"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr wchar_t kWindowClass[] = L"FlashStandInWindow";
constexpr DISPID kMovie = 102, kPlaying = 125, kPlay = 1, kStop = 2, kIsPlaying = 3, kTotalFrames = 4,
                 kCurrentFrame = 5, kRewind = 6;
constexpr COLORREF kField = RGB(255, 0, 255);

HMODULE gModule = nullptr;
// Number of live controls, changed by their constructor and destructor and read by
// DllCanUnloadNow.
LONG gObjects = 0;

// One object behind three COM interfaces. Commands arrive through Invoke and change the frame and
// the playing flag; the window made by DoVerb carries a timer that calls Tick, and a changed frame
// invalidates the window so that Paint draws it. The window holds only a plain pointer to the
// control, so it must not outlive it.
class TControl final : public IDispatch, public IOleObject, public IOleInPlaceObject {
 public:
  TControl() { InterlockedIncrement(&gObjects); }
  ~TControl() {
    // The window goes first, and its timer with it, so that no message can reach a control that is
    // already gone.
    if (FWindow) DestroyWindow(FWindow);
    if (FSite) FSite->Release();
    InterlockedDecrement(&gObjects);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // COM requires the same IUnknown pointer for every query on an object. The class inherits
    // IUnknown three times, so one base, IDispatch, is chosen to stand for it.
    if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) *out = static_cast<IOleInPlaceObject*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&FReferences)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, because the member may not be read once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&FReferences);
    if (left == 0) delete this;
    return ULONG(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    static const struct {
      const wchar_t* Name;
      DISPID Id;
    } kNames[] = {{L"Movie", kMovie},          {L"Playing", kPlaying},          {L"Play", kPlay},
                  {L"Stop", kStop},            {L"IsPlaying", kIsPlaying},      {L"TotalFrames", kTotalFrames},
                  {L"CurrentFrame", kCurrentFrame}, {L"Rewind", kRewind}};
    // One unknown name makes the whole call fail with DISP_E_UNKNOWNNAME, but the loop goes on, so
    // the known names still get their ids. The comparison ignores case.
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const auto& n : kNames)
        if (_wcsicmp(names[i], n.Name) == 0) ids[i] = n.Id;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    VARIANT ignored;
    VariantInit(&ignored);
    // A caller that wants no value may pass null; the local variant then takes the result, so the
    // cases below can write without checking.
    if (!result) result = &ignored;
    VariantInit(result);
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    switch (id) {
      case kMovie:
        if (put) {
          if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
          VARIANT text;
          VariantInit(&text);
          // The conversion accepts whatever can be turned into a string. The converted copy
          // belongs to this code, hence the VariantClear once the path has been taken.
          if (FAILED(VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
          SetMovie(text.bstrVal ? text.bstrVal : L"");
          VariantClear(&text);
          return S_OK;
        }
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(FMovie.c_str());
        return S_OK;
      case kPlaying:
        if (put) {
          if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
          VARIANT flag;
          VariantInit(&flag);
          if (FAILED(VariantChangeType(&flag, &params->rgvarg[0], 0, VT_BOOL))) return DISP_E_TYPEMISMATCH;
          FPlaying = flag.boolVal != VARIANT_FALSE && FFrame < FFrames;
          return S_OK;
        }
        result->vt = VT_BOOL;
        result->boolVal = FPlaying ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      case kPlay:
        if (FFrame >= FFrames) FFrame = 0;
        FPlaying = true;
        Repaint();
        return S_OK;
      case kStop: FPlaying = false; return S_OK;
      case kRewind:
        // Rewinding leaves the playing flag alone: a movie that is playing goes on from the first
        // frame, a stopped one stays stopped there.
        FFrame = 0;
        Repaint();
        return S_OK;
      case kIsPlaying:
        result->vt = VT_BOOL;
        result->boolVal = FPlaying ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      case kTotalFrames:
        result->vt = VT_I4;
        result->lVal = FFrames;
        return S_OK;
      case kCurrentFrame:
        result->vt = VT_I4;
        // Frames count from 0, so a movie of 24 frames ends at 23 while TotalFrames says 24.
        result->lVal = FFrame;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  // IOleObject: only what an in-place container uses.
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    if (FSite) FSite->Release();
    // The control keeps its own reference on the site until another site or null replaces it, or
    // until the destructor.
    FSite = site;
    if (FSite) FSite->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
    *site = FSite;
    // The caller receives a reference of its own and has to release it.
    if (FSite) FSite->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    if (FWindow) DestroyWindow(FWindow);
    // Clearing the handle lets a later DoVerb create a new window. Movie, frame and playing flag
    // are untouched by closing.
    FWindow = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
    // A second activation succeeds without creating another window.
    if (FWindow) return S_OK;
    // The window lives where the container's in-place site says.
    IOleInPlaceSite* inPlace = nullptr;
    // A site passed with the verb comes before the stored one, and the window it names replaces
    // the parent argument. Without a usable site the argument is used, and without either the call
    // fails.
    IOleClientSite* from = site ? site : FSite;
    if (from && SUCCEEDED(from->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
      HWND window = nullptr;
      if (SUCCEEDED(inPlace->GetWindow(&window)) && window) parent = window;
      inPlace->OnInPlaceActivate();
      inPlace->Release();
    }
    if (!parent) return E_INVALIDARG;
    // With no rectangle the window starts as a single pixel, to be sized later through
    // SetObjectRects.
    RECT place = rect ? *rect : RECT{0, 0, 1, 1};
    FWindow = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent, nullptr, gModule, nullptr);
    if (!FWindow) return E_FAIL;
    // The pointer is stored only after creation, so messages sent during CreateWindowExW find
    // null; this is why WindowProc tests it before use.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The interval is in whole milliseconds: 12 frames a second give 1000 / 12 = 83. SetMovie
    // keeps the rate at 1 or more, so the division is defined.
    SetTimer(FWindow, 1, UINT(1000 / FRate), nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override {
    *id = kClass;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow and IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = FWindow;
    // There is a window only between activation and closing; outside that time the call fails and
    // hands back null.
    return FWindow ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return Close(0); }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
    if (FWindow && position)
      MoveWindow(FWindow, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  void Tick() {
    if (!FPlaying) return;
    // With 24 frames, 23 ticks move the picture from frame 0 to 23 and the next tick only ends the
    // playing. The last frame is thus shown for a full interval before IsPlaying turns false.
    if (FFrame + 1 >= FFrames) {
      FPlaying = false;  // the last frame stays
      return;
    }
    ++FFrame;
    Repaint();
  }
  void Paint(HDC dc) {
    RECT client{};
    GetClientRect(FWindow, &client);
    HBRUSH field = CreateSolidBrush(kField);
    FillRect(dc, &client, field);
    // The field brush was created here and must be deleted; the black one is a stock object and
    // needs no deletion.
    DeleteObject(field);
    const int width = client.right - client.left;
    const int bar = width / 10;
    // The bar runs from the left edge at frame 0 to the right edge at the last. In a window 400
    // wide it is 40 wide, and for frame 23 of 24 it starts at 360 * 23 / 23 = 360. A movie of one
    // frame would divide by zero, so its bar stays at 0.
    const int left = FFrames > 1 ? (width - bar) * FFrame / (FFrames - 1) : 0;
    RECT mark{left, client.top, left + bar, client.bottom};
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

 private:
  void Repaint() {
    // No erasing is asked for, since Paint covers the whole client area; WM_ERASEBKGND is answered
    // with 1 for the same reason, which avoids flicker.
    if (FWindow) InvalidateRect(FWindow, nullptr, FALSE);
  }
  // The frame count and rate of a stored movie's header; other files keep the defaults.
  void SetMovie(const std::wstring& path) {
    // The defaults are set before the file is opened, so each early return below leaves 24 frames
    // at 12 a second.
    FMovie = path;
    FFrame = 0;
    FFrames = 24;
    FRate = 12;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return;
    unsigned char head[64] = {};
    const size_t n = fread(head, 1, sizeof head, file);
    fclose(file);
    // "FWS" marks an uncompressed movie. In a compressed one the bytes after the first eight could
    // not be read as they stand.
    if (n < 12 || head[0] != 'F' || head[1] != 'W' || head[2] != 'S') return;
    // The frame rectangle has a variable length: five bits give the width of each of its four
    // numbers, rounded up to whole bytes. With 15 bits that is 5 + 60 = 65 bits, or 9 bytes. The
    // widest, 31 bits, takes 17 bytes, so the rate and the frame count still lie within the 64
    // bytes read.
    const size_t rect = (5 + 4 * size_t(head[8] >> 3) + 7) / 8;
    if (8 + rect + 4 > n) return;
    const unsigned char* after = head + 8 + rect;
    // The rate is 8.8 fixed point with the low byte first, so this byte is its whole part and the
    // fraction is dropped. A rate below 1 falls back to 12, which also keeps the timer division
    // away from zero.
    FRate = after[1] > 0 ? after[1] : 12;
    // Low byte first: the bytes 0x2C and 0x01 give 44 + 256 = 300 frames.
    FFrames = after[2] | after[3] << 8;
    if (FFrames < 1) FFrames = 1;
    // Setting a timer with the same window and id replaces the old one, so the new rate applies at
    // once.
    if (FWindow) SetTimer(FWindow, 1, UINT(1000 / FRate), nullptr);
  }

  // The count starts at 1 for the code that creates the object; CreateInstance gives that
  // reference up again.
  LONG FReferences = 1;
  IOleClientSite* FSite = nullptr;
  HWND FWindow = nullptr;
  std::wstring FMovie;
  bool FPlaying = false;
  int FFrame = 0, FFrames = 24, FRate = 12;
};

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (msg) {
    case WM_TIMER:
      if (control) control->Tick();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also marks the area as drawn. It must be called even without a control, or
      // Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(window, &paint);
      if (control) control->Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// The factory is one static object that lives as long as the library, so its AddRef and Release
// return fixed numbers and delete nothing.
class TFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WindowProc;
      wc.hInstance = gModule;
      wc.lpszClassName = kWindowClass;
      // The window class is registered once, with the first control; after a failure the flag
      // stays false and the next call tries again.
      registered = RegisterClassW(&wc) != 0;
    }
    auto* control = new TControl();
    const HRESULT result = control->QueryInterface(iid, out);
    // Gives up the reference from construction. After a successful query the count goes from 2 to
    // 1 and the caller owns the control; after a failed one it goes from 1 to 0 and the control
    // deletes itself.
    control->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TFactory gFactory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The handle is kept for the window class, the window and the library's own path at
  // registration.
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
  if (id != kClass) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, out);
}

// A live control may have a window whose procedure is in this library, so unloading is refused
// until the last one is gone.
extern "C" HRESULT __stdcall DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT __stdcall DllRegisterServer() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(gModule, path, MAX_PATH);
  HKEY key = nullptr;
  const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // The size is in bytes and includes the closing null. The null value name writes the key's
  // default value, where COM looks for the path of the library.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD((wcslen(path) + 1) * sizeof(wchar_t)));
  // The apartment model makes COM bring the calls to the thread that created the control. The
  // frame and playing state have no lock and rely on that.
  const wchar_t model[] = L"Apartment";
  RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
  RegCloseKey(key);
  return S_OK;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
  // Removes the class key together with InprocServer32 below it.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
  return S_OK;
}
