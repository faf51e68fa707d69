#pragma once
// The news strip at the bottom right of the main window on GDI: short items from the
// maker's site scroll past, white on red, one character per repaint, in a child window
// of its own over the elapsed time. The file is fetched once into memory, without ever
// blocking the window; each second the line is composed again from the items still
// live, and when none is left the strip goes for the rest of the run (window/NewsStrip.h
// has those rules; here GDI measures and draws). Nothing is interactive and failures are
// silent: LastError() says why the strip did not appear.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "news/NewsFetch.h"
#include "platform/win32/WindowsApi.h"
#include "window/NewsStrip.h"

namespace zelbo::win32ui {

class CNewsStrip {
 public:
  CNewsStrip() = default;
  // Stops: nothing waits for the site at exit.
  ~CNewsStrip();
  CNewsStrip(const CNewsStrip&) = delete;
  CNewsStrip& operator=(const CNewsStrip&) = delete;

  // Starts downloading `url` and returns at once; the strip appears at `place` (client
  // pixels of `parent`) only once something is live. `fetch` may be injected for tests;
  // by default WinHTTP. Once per object. False, with LastError() set and no callback to
  // come, when the strip cannot be placed: `parent` is no window, `place` is empty, or
  // the strip's window cannot be made. Otherwise every later failure, the address
  // refused by the news rules included, reaches onEnded.
  bool Start(HWND parent, RECT place, const std::string& url, std::unique_ptr<NewsFetch> fetch = nullptr);
  // Aborts a download without waiting for the site and removes the strip; no callback
  // follows.
  void Stop();

  // The strip is on its parent: something was live and still is.
  [[nodiscard]] bool Shown() const { return shown_; }
  // The strip's window from Start until the strip goes; the parent may move it.
  [[nodiscard]] HWND Handle() const { return window_; }
  // Why the strip did not appear; empty when it did, or when nothing was live.
  [[nodiscard]] const std::string& LastError() const { return lastError_; }
  // Units of text (UTF-16) the last paint measured and drew: the paint's work, which
  // does not grow with the line.
  [[nodiscard]] std::size_t LaidOutUnits() const { return laidOut_; }

  // The strip appeared. Called from the message loop.
  std::function<void()> onShown;
  // The download failed, or the last item expired and the strip went. Called from the
  // message loop, once, after the strip's window has gone; it may destroy this object.
  std::function<void()> onEnded;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnDownloaded(const FetchResult& result);
  void OnRebuild();
  // Ends the run: `error` (or none) is kept, the strip hidden, and the window destroyed
  // and onEnded called from the message loop.
  void End(const char* error);
  void OnEnd();
  // Takes the line the rules composed, converted only when new.
  void TakeLine();
  void OnPaint();
  // What the next paint of a strip `width` pixels wide draws in `dc`'s font: the
  // characters from the scroll index on that reach into it. Moves the scroll index.
  std::wstring NextDrawnText(HDC dc, int width);
  void DestroyStrip();

  HWND window_ = nullptr;
  std::unique_ptr<NewsFetch> fetch_;
  HFONT font_ = nullptr;
  std::string lastError_;
  bool started_ = false;
  bool shown_ = false;
  bool ended_ = false;

  window::NewsLine line_{window::NewsTags()};
  std::uint64_t lineRevision_ = 0;
  window::NewsScroll scroll_;
  std::wstring text_;
  // How many leading units of text_ fit in the strip, measured for lineFitWidth_.
  int lineFit_ = 0;
  int lineFitWidth_ = -1;
  std::size_t laidOut_ = 0;
};

}  // namespace zelbo::win32ui
