#include "publish/WebBookPlayer.h"

namespace xq {

// Phone first: one column, type of 19 pixels, ways of at least 48 pixels
// to touch; the reader's own colours follow the system's light or dark.
const char* const kWebBookStyle = R"css(:root {
  color-scheme: light dark;
  --page: #fbf8f1; --ink: #1f1c17; --quiet: #5c5547; --accent: #8a3b12; --on-accent: #fff;
  --way: #fff; --edge: #c7bca9; --focus: #1a5fb4;
}
@media (prefers-color-scheme: dark) {
  :root {
    --page: #15171b; --ink: #ebe6dc; --quiet: #aaa293; --accent: #f2a66d; --on-accent: #15171b;
    --way: #22252b; --edge: #4b505a; --focus: #8ab4f8;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0; background: var(--page); color: var(--ink);
  font: 1.1875rem/1.6 Georgia, "Times New Roman", serif;
}
.screen { max-width: 40rem; margin: 0 auto; padding: 1rem 1.25rem 2.5rem; }
h1 {
  margin: .25rem 0 1rem; color: var(--quiet);
  font: 600 1.125rem/1.3 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
  letter-spacing: .03em; text-transform: uppercase;
}
h1:focus { outline: none; }
.picture { display: block; max-width: 100%; height: auto; margin: 0 auto 1.25rem; border-radius: .5rem; }
.text { margin: 0 0 1.5rem; white-space: pre-wrap; overflow-wrap: anywhere; }
.alert {
  margin: 0 0 1.25rem; padding: .75rem 1rem; border-left: 4px solid var(--accent);
  background: var(--way); border-radius: .25rem;
}
.alert:empty { display: none; }
.ways { margin: 0; padding: 0; list-style: none; display: grid; gap: .75rem; }
.way {
  display: flex; align-items: center; width: 100%; min-height: 3rem; margin: 0;
  padding: .625rem 1rem; border: 2px solid var(--edge); border-radius: .75rem;
  background: var(--way); color: var(--ink); text-align: left; text-decoration: none;
  font: 500 1.125rem/1.35 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; cursor: pointer;
}
.way:hover { border-color: var(--accent); }
.way.onward { justify-content: center; background: var(--accent); border-color: var(--accent); color: var(--on-accent); }
.end { font-style: italic; text-align: center; margin: 2rem 0; }
.tools { margin-top: 1.5rem; }
.back {
  min-height: 2.75rem; min-width: 2.75rem; padding: .5rem 1rem; border: 2px solid var(--edge);
  border-radius: .75rem; background: transparent; color: var(--quiet); cursor: pointer;
  font: 500 1.125rem/1.2 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
}
.way:focus-visible, .back:focus-visible { outline: 3px solid var(--focus); outline-offset: 3px; }
.visually-hidden {
  position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; overflow: hidden;
  clip: rect(0 0 0 0); white-space: nowrap; border: 0;
}
)css";

// Ways are real links ("#<chapter id>") so that the browser's Back, a
// bookmark and a shared address all work; "#!end" is the end screen.
const char* const kWebBookScript = R"js((function () {
  "use strict";
  var book = JSON.parse(document.getElementById("book-data").textContent);
  var words = book.words;
  var screen = document.getElementById("screen");
  var status = document.getElementById("status");
  var storageKey = "xq-webbook:" + book.key;
  var END = "#!end";
  var shown = false;

  // The first chapter of an id wins, as in the reader.
  var byId = new Map();
  for (var i = book.chapters.length; i >= 1; i--) byId.set(book.chapters[i - 1].id, i);

  function fragmentOf(index) {
    return "#" + encodeURIComponent(book.chapters[index - 1].id).replace(/%2F/g, "/");
  }

  // The chapter id an author's written form names, by the tool's own rule
  // (TypedId): blanks around it dropped, "\\" read as "/", the leading "/"
  // optional, "." segments dropped; without the "/" the page's ids lack.
  function typedId(text) {
    var slashes = "/" + text.replace(/^[ \t\r\n]+|[ \t\r\n]+$/g, "").replace(/\\/g, "/");
    var segments = slashes.slice(slashes.charAt(1) === "/" ? 2 : 1).split("/");
    var out = "";
    for (var i = 0; i < segments.length; i++) {
      if (segments[i] !== ".") out += segments[i] + (i < segments.length - 1 ? "/" : "");
    }
    return out;
  }

  // What a fragment names: {chapter}, {end}, {missing} or null.
  function route(hash) {
    var raw = hash.charAt(0) === "#" ? hash.slice(1) : hash;
    if (raw === "") return null;
    var id;
    try { id = decodeURIComponent(raw); } catch (e) { id = raw; }
    // A chapter's own id comes first, should a book name one "!end".
    var at = byId.get(id);
    if (at !== undefined) return { chapter: at };
    if (id === "!end") return { end: true };
    at = byId.get(typedId(id));
    if (at !== undefined) return { chapter: at };
    return { missing: id };
  }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function showAlert(into, message) {
    into.querySelector(".alert").textContent = message;
  }

  // A way on: a link to a chapter or the end; a button for a link the
  // reader answers with a message over the screen.
  function wayTo(way, caption, onward) {
    var node;
    if (way.alert === undefined) {
      node = element("a", "way", caption);
      node.href = way === "end" ? END : fragmentOf(way);
    } else {
      node = element("button", "way", caption);
      node.type = "button";
      node.addEventListener("click", function () {
        showAlert(node.closest(".screen"), way.alert);
      });
    }
    if (onward) node.classList.add("onward");
    var item = element("li");
    item.appendChild(node);
    return item;
  }

  // Draws the screen a route names into `into`, replacing what it held.
  function render(target, into) {
    into.textContent = "";
    var heading = element("h1", "", book.title);
    heading.tabIndex = -1;
    into.appendChild(heading);
    var ways = element("ul", "ways");
    if (target.chapter) {
      var chapter = book.chapters[target.chapter - 1];
      into.dataset.chapter = chapter.id;
      if (chapter.picture >= 0) {
        var picture = element("img", "picture");
        picture.alt = words.picture;
        picture.src = book.pictures[chapter.picture];
        into.appendChild(picture);
      }
      if (chapter.text) into.appendChild(element("div", "text", chapter.text));
      into.appendChild(element("div", "alert")).setAttribute("role", "alert");
      if (chapter.choices.length > 0) {
        ways.setAttribute("aria-label", words.choices);
        chapter.choices.forEach(function (choice) {
          ways.appendChild(wayTo(choice[1], choice[0], false)).firstChild.classList.add("choice");
        });
      } else {
        ways.appendChild(wayTo(chapter.next, words.next, true)).firstChild.classList.add("next");
      }
    } else {
      into.dataset.chapter = "!end";
      into.appendChild(element("p", "end", words.end));
      into.appendChild(element("div", "alert")).setAttribute("role", "alert");
      ways.appendChild(wayTo(book.first || "end", words.restart, true))
          .firstChild.classList.add("restart");
    }
    var nav = element("nav");
    nav.appendChild(ways);
    into.appendChild(nav);
  }

  // The place to go on from; none once the book has ended, so that the
  // page opened again starts it afresh, as the phone does.
  function remember(hash) {
    try {
      if (hash === END) localStorage.removeItem(storageKey);
      else localStorage.setItem(storageKey, hash);
    } catch (e) { /* no storage on this page */ }
  }

  function remembered() {
    try { return localStorage.getItem(storageKey); } catch (e) { return null; }
  }

  function depth() {
    var state = history.state;
    return state && typeof state.depth === "number" ? state.depth : 0;
  }

  function firstScreen() { return book.first ? { chapter: book.first } : { end: true }; }

  function show(target, moveFocus) {
    var missing = target.missing;
    if (missing !== undefined) target = firstScreen();
    render(target, screen);
    if (missing !== undefined) showAlert(screen, words.missing + missing);
    else remember(target.chapter ? fragmentOf(target.chapter) : END);
    var tools = element("div", "tools");
    var back = element("button", "back", "\u2190 " + words.back);
    back.type = "button";
    back.hidden = depth() === 0;
    back.addEventListener("click", function () { history.back(); });
    tools.appendChild(back);
    screen.appendChild(tools);
    var text = screen.querySelector(".text, .end");
    status.textContent = text ? text.textContent.split("\n")[0].slice(0, 120) : "";
    if (moveFocus) screen.querySelector("h1").focus();
    if (!shown) {
      shown = true;
      document.documentElement.setAttribute("data-first-screen-ms", performance.now().toFixed(1));
    }
  }

  var start = route(location.hash);
  // A page opened without a chapter goes on where the reader left it.
  var url = undefined;
  if (!start) {
    var saved = remembered();
    var again = saved ? route(saved) : null;
    if (again && again.chapter) {
      start = again;
      url = saved;
    }
  }
  history.replaceState({ depth: depth() }, "", url);
  var lastDepth = depth();
  show(start || firstScreen(), false);

  // A way followed makes a new history entry one deeper; Back and Forward
  // return to entries that know their depth.
  window.addEventListener("hashchange", function () {
    if (!history.state) history.replaceState({ depth: lastDepth + 1 }, "");
    lastDepth = depth();
    show(route(location.hash) || firstScreen(), true);
  });
})();
)js";

}  // namespace xq
