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
  // A page from anywhere but this computer never gets the program's
  // objects (the program answers none of its requests either).
  if (!transport && !/^(file|qrc):$/.test(global.location.protocol)) return;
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
    return received(transport ? transport.call(text) : global.prompt(marker, text));
  }
  function received(answer) {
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
            try { ask("release", handle); } catch (e) {}
          }
        })
      : null;
  var handleKey = "__quillonHandle";
  // Without a registry nothing tells the program that a handle went, so
  // the page keeps one script object per handle and hands it out again
  // (making one is dear in a script engine).
  var kept = registry ? null : {};

  // A script engine's transport also takes member requests as plain
  // arguments and answers them with the string itself of a string answer,
  // or by a code, fetching a text or a number only for the answers that
  // have one (JSON both ways is most of a member's cost there;
  // script_bridge.h has the codes). Values other than strings, finite
  // numbers, booleans, null and the program's objects still travel as JSON.
  var memberRequest = transport && transport.member;
  var bareRequest = transport && transport.bare;
  var memberText = transport && transport.text;
  var memberNumber = transport && transport.number;
  var kinds = {get: 0, set: 1, call: 2, apply: 3, release: 4};
  var isMethod = {};
  var constant = false;  // whether the last member asked is a CONSTANT property's object
  function plain(list) {
    for (var i = 0; i < list.length; i++) {
      var value = list[i], type = typeof value;
      if (value === null || type === "string" || type === "boolean") continue;
      if (type === "number" && isFinite(value)) continue;
      if (type === "object" && !Array.isArray(value) && Object.keys(value).length === 1 && typeof value["$o"] === "number")
        continue;
      return false;
    }
    return true;
  }
  // A member request: its value, or isMethod for a member that is a method.
  function ask(kind, handle, name, list) {
    var reply;
    constant = false;
    if (memberRequest && (!list || plain(list))) {
      var code = list && list.length
          ? memberRequest(kinds[kind], handle, name === undefined ? "" : name, list, documentId)
          : bareRequest(kinds[kind], handle, name === undefined ? "" : name, documentId);
      if (typeof code === "string") return code;
      if (code <= -8) {
        constant = true;
        code = -code;
      }
      if (code >= 8) return kept && kept[code - 8] ? kept[code - 8] : wrap(code - 8, memberText());
      switch (code) {
        case 0: return null;
        case 1: return isMethod;
        case 2: return false;
        case 3: return true;
        case 5: return memberNumber();
      }
      reply = received(memberText());
    } else {
      var request = {k: kind, o: handle};
      if (name !== undefined) request.m = name;
      if (kind === "set") request.v = list[0];
      else if (list) request.a = list;
      reply = send(request);
    }
    return reply.f ? isMethod : decode(reply.v);
  }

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
    // An array of plain values goes as it is (each copy is one more object
    // for the engine to collect).
    if (Array.isArray(list)) {
      var i = 0;
      while (i < list.length && list[i] !== undefined && !(list[i] && typeof list[i] === "object") &&
             typeof list[i] !== "function")
        ++i;
      if (i === list.length) return list;
    }
    return Array.prototype.slice.call(list).map(encode);
  }

  function wrap(handle, className) {
    if (kept && kept[handle]) return kept[handle];
    var known = methods[className] || (methods[className] = {});
    // The objects of CONSTANT properties, as the program gave them; with no
    // prototype, so that "in" tells its own names alone without a call.
    var fixed = Object.create(null);
    var proxy = new Proxy(function () {}, {
      get: function (target, name) {
        if (typeof name !== "string") return undefined;
        if (name === handleKey) return handle;
        if (name === "then" || name === "toJSON") return undefined;
        if (name === "toString" || name === "valueOf") return function () { return "[object " + className + "]"; };
        // A window's document is the page's own.
        if (className === "CWindowObject" && name === "document" && global.document) return global.document;
        if (known[name]) return member(name);
        if (name in fixed) return fixed[name];
        var value = ask("get", handle, name);
        if (value === isMethod) {
          known[name] = true;
          return member(name);
        }
        if (constant) fixed[name] = value;
        return value;
      },
      set: function (target, name, value) {
        ask("set", handle, String(name), [encode(value)]);
        return true;
      },
      apply: function (target, self, list) {
        var value = ask("apply", handle, undefined, args(list));
        return value === isMethod ? undefined : value;
      }
    });
    function member(name) {
      return function () {
        var value = ask("call", handle, name, args(arguments));
        return value === isMethod ? undefined : value;
      };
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
