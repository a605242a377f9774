// The page side of the script bridge (automation/script_bridge.h): the
// program's objects as script objects whose every member is answered at
// once by the program. window.external is the root object; modal dialogs,
// their arguments and answers, and the page's user-data store (oXMLStore)
// go through the same channel.
//
// In a browser page the channel is the page's prompt hook; in a script
// engine the host gives a transport object instead.
//
// Every request names this document: the program keeps the document's
// objects until another document of the page takes over. A page that has
// lost the program (its objects gone, no answer) says so at its top and
// offers to load itself again; the texts come from the program
// (__quillonLostText, __quillonReloadText).
(function (global) {
  "use strict";
  var marker = "\u0001quillon-bridge";
  var transport = global.__quillonTransport;
  var documentId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  var lostShown = false;

  function showLost() {
    var doc = global.document;
    if (lostShown || !doc || !doc.body || !global.__quillonLostText) return;
    lostShown = true;
    var bar = doc.createElement("div");
    bar.id = "quillonLost";
    bar.setAttribute("role", "alert");
    bar.style.cssText = "position:fixed;left:0;right:0;top:0;z-index:2147483647;padding:4px 8px;" +
        "background:#fff3c4;color:#000;border-bottom:1px solid #a08000;font:menu;";
    bar.appendChild(doc.createTextNode(global.__quillonLostText + " "));
    var reload = doc.createElement("button");
    reload.id = "quillonReload";
    reload.textContent = global.__quillonReloadText;
    reload.onclick = function () { global.location.reload(); };
    bar.appendChild(reload);
    doc.body.appendChild(bar);
  }

  function send(request) {
    request.d = documentId;
    var text = JSON.stringify(request);
    var answer = transport ? transport.call(text) : global.prompt(marker, text);
    if (answer === null || answer === undefined) {
      // Nobody answered: the page is no longer the program's.
      showLost();
      throw new Error(global.__quillonLostText || "No answer from the program.");
    }
    var reply = JSON.parse(answer || "{}");
    if (reply.lost) showLost();
    if (reply.e !== undefined) throw new Error(reply.e);
    return reply;
  }

  // Which members of a class are methods, learnt as they are met.
  var methods = {};
  // Live script objects per handle; the program forgets a handle (and what
  // it owns) once the page holds none of them.
  var live = {};
  var registry = typeof FinalizationRegistry === "function"
      ? new FinalizationRegistry(function (handle) {
          if (--live[handle] === 0) {
            delete live[handle];
            try { send({k: "release", o: handle}); } catch (e) {}
          }
        })
      : null;
  var handleKey = "__quillonHandle";
  // Without a registry nothing tells the program that a handle went, so
  // the page keeps one script object per handle and hands it out again
  // (making one is dear in a script engine).
  var kept = registry ? null : {};

  function encode(value) {
    if (value && (typeof value === "object" || typeof value === "function") && value[handleKey])
      return {"$o": value[handleKey]};
    if (Array.isArray(value)) return value.map(encode);
    if (value === undefined) return null;
    return value;
  }
  function decode(value) {
    if (value && typeof value === "object" && !Array.isArray(value) && value["$o"] !== undefined)
      return wrap(value["$o"], value.c);
    if (Array.isArray(value)) return value.map(decode);
    return value;
  }
  function args(list) {
    return Array.prototype.slice.call(list).map(encode);
  }

  function wrap(handle, className) {
    if (kept && kept[handle]) return kept[handle];
    var known = methods[className] || (methods[className] = {});
    var proxy = new Proxy(function () {}, {
      get: function (target, name) {
        if (typeof name !== "string") return undefined;
        if (name === handleKey) return handle;
        if (name === "then" || name === "toJSON") return undefined;
        if (name === "toString" || name === "valueOf") return function () { return "[object " + className + "]"; };
        // A window's document is the page's own.
        if (className === "CWindowObject" && name === "document" && global.document) return global.document;
        if (known[name]) return member(name);
        var reply = send({k: "get", o: handle, m: name});
        if (reply.f) {
          known[name] = true;
          return member(name);
        }
        return decode(reply.v);
      },
      set: function (target, name, value) {
        send({k: "set", o: handle, m: String(name), v: encode(value)});
        return true;
      },
      apply: function (target, self, list) {
        return decode(send({k: "apply", o: handle, a: args(list)}).v);
      }
    });
    function member(name) {
      return function () { return decode(send({k: "call", o: handle, m: name, a: args(arguments)}).v); };
    }
    live[handle] = (live[handle] || 0) + 1;
    if (registry) registry.register(proxy, handle);
    if (kept) kept[handle] = proxy;
    return proxy;
  }

  global.external = wrap(1, "CExternalObject");

  // Modal dialogs: the page's script goes on at once; the dialog's answer
  // (window.returnValue, or undefined) comes to `done` when it closes.
  var dialogs = {};
  var nextDialog = 1;
  global.showModalDialog = function (url, argument, features, done) {
    var token = nextDialog++;
    dialogs[token] = done;
    var address = String(url);
    if (global.location && global.document) address = new URL(address, global.location.href).href;
    send({k: "dialog", url: address, a: encode(argument), features: String(features || ""), token: token});
  };
  global.__quillonDialogDone = function (token, answer) {
    var done = dialogs[token];
    delete dialogs[token];
    if (done) done(answer === null ? undefined : answer);
  };
  var opened = send({k: "dialogArguments"}).v;
  if (opened !== null && opened !== undefined) {
    global.dialogArguments = decode(opened);
    Object.defineProperty(global, "returnValue", {
      configurable: true,
      get: function () { return send({k: "returnValue"}).v; },
      set: function (value) { send({k: "returnValue", v: encode(value)}); }
    });
    global.close = function () { send({k: "closeDialog"}); };
    // The dialog window's place and size, as "123px".
    ["Left", "Top", "Width", "Height"].forEach(function (side) {
      Object.defineProperty(global, "dialog" + side, {
        configurable: true,
        get: function () {
          var frame = send({k: "dialogGeometry"}).v;
          return frame ? frame[side.toLowerCase()] + "px" : "";
        }
      });
    });
  }

  // The user-data store of the page: attributes kept per store name in the
  // user's settings, read by load and written by save.
  var attributes = {};
  global.oXMLStore = {
    load: function (name) { attributes = send({k: "store", op: "load", name: String(name)}).v || {}; },
    save: function (name) { send({k: "store", op: "save", name: String(name), v: attributes}); },
    getAttribute: function (name) {
      return Object.prototype.hasOwnProperty.call(attributes, name) ? attributes[name] : null;
    },
    setAttribute: function (name, value) { attributes[name] = String(value); },
    removeAttribute: function (name) { delete attributes[name]; }
  };
})(typeof window !== "undefined" ? window : this);
