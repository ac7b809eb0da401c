/*
 * Keeps, as text built into the program, the markup, script and content policy of the page that
 * plays Flash movies. The back end serves the markup and script as index.html and page.js, and
 * adds the policy as a header to whatever it serves. The page posts "ready" once its document is
 * parsed; after that each load makes a fresh player in place of the last one. Loads and unloads
 * raise a serial number, so late answers of an earlier movie are dropped. The play, pause and mute
 * commands do nothing while there is no player.
 */
#include "backends/webkit/flash_page.h"

namespace saver {

const std::string_view kFlashPageHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Flash</title>
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}
ruffle-player{display:block;width:100%;height:100%}</style>
<script src="ruffle.js"></script><script src="page.js"></script>
</head><body></body></html>
)";

// Answers, one line each: "ready"; "loaded W H RATE FRAMES AS3" once a movie's header is read;
// "frame N" as the movie's main timeline enters frame N (movies whose frames were marked: their
// traces reach the page whatever the movie may script or load);
// "failed WHY". Commands: saver.load(url, muted), play(), pause(), unload(), mute(muted).
const std::string_view kFlashPageScript = R"JS("use strict";
(() => {
  const post = (text) => window.webkit.messageHandlers.saver.postMessage(String(text));
  window.RufflePlayer = window.RufflePlayer || {};
  const config = {
    publicPath: "saverflash://player/",
    polyfills: false,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    contextMenu: "off",
    letterbox: "off",
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    allowNetworking: "none",
    allowScriptAccess: false,
    openUrlMode: "deny",
    allowFullscreen: false,
    upgradeToHttps: false,
    preferredRenderer: "canvas",
    logLevel: "error",
    quality: "high",
    scale: "showAll",
    credentialAllowList: [],
    socketProxy: [],
    fontSources: [],
  };
  window.RufflePlayer.config = config;
  let player = null;
  let serial = 0;
  function make() {
    if (player) player.remove();
    player = window.RufflePlayer.newest().createPlayer();
    document.body.appendChild(player);
    return player.ruffle();
  }
  window.saver = {
    load(url, muted, report) {
      const mine = ++serial;
      const api = make();
      api.volume = muted ? 0 : 1;
      if (report) {
        player.addEventListener("loadedmetadata", () => {
          if (mine !== serial) return;
          const m = api.metadata;
          post(`loaded ${m.width} ${m.height} ${m.frameRate} ${m.numFrames} ${m.isActionScript3 ? 1 : 0}`);
        });
      }
      // The player keeps a trace observer only once its instance exists: it is given again when
      // the load has begun (the first frame or two may go unheard; the later ones tell).
      const observe = (text) => {
        if (mine === serial && text.startsWith("saverframe ")) post("frame " + text.substring(11));
      };
      if (report) api.traceObserver = observe;
      api.load({ ...config, url }).then(() => {
        if (report) api.traceObserver = observe;
      }).catch((e) => {
        if (report && mine === serial) post("failed " + e);
      });
    },
    play() { if (player) player.ruffle().resume(); },
    pause() { if (player) player.ruffle().suspend(); },
    mute(muted) { if (player) player.ruffle().volume = muted ? 0 : 1; },
    unload() {
      ++serial;
      if (player) player.remove();
      player = null;
    },
  };
  window.addEventListener("DOMContentLoaded", () => {
    post("ready");
    // A movie of one empty frame, so that the player's WebAssembly is compiled before the first
    // movie of the show is due.
    try {
      window.saver.load("saverflash://player/warm-up.swf", true, false);
    } catch (e) {
      post("failed " + e);
    }
  });
})();
)JS";

// What no directive names falls back to default-src and is blocked; form-action and base-uri have
// no such fallback, so they are spelled out. The inline style element of the page needs
// 'unsafe-inline' under style-src, and connect-src lets the player fetch its WebAssembly and the
// movies. The pieces join into one header value, so no line break may get into them.
const std::string_view kFlashPagePolicy =
    "default-src 'none'; script-src saverflash: 'unsafe-eval' 'wasm-unsafe-eval'; "
    "connect-src saverflash:; style-src saverflash: 'unsafe-inline'; img-src saverflash: data: blob:; "
    "media-src saverflash: data: blob:; font-src saverflash: data:; worker-src saverflash: blob:; "
    "form-action 'none'; frame-src 'none'; object-src 'none'; base-uri 'none'";

}  // namespace saver
