// What the window target runs inside the page: the locator engine (roles and
// accessible names, text, labels, placeholders, test ids, CSS, filters) and
// the element checks that actions wait for. The function below is sent as
// source with each WebDriver script (the page's policy forbids building code
// from strings in the page itself) and keeps one instance per document.
//
// Matching follows Playwright's rules closely enough that one journey reads
// the same in Chromium and in the window: whitespace is collapsed, a string
// name or text matches case-insensitively as a substring unless `exact`, a
// regular expression is tested against the collapsed text, getByText picks
// the innermost elements whose text matches, and role queries skip what is
// hidden from assistive technology unless `includeHidden`.

export function pageRuntime() {
  const KEY = "__vantrelHarness1";
  if (window[KEY]) return window[KEY];

  const normalize = (s) => String(s ?? "").replace(/\u200b/g, "").trim().replace(/\s+/g, " ");
  const toRegExp = (m) => (m && m.regexp ? new RegExp(m.regexp.source, m.regexp.flags) : null);

  /** A test of a collapsed text against a string (substring, any case, unless exact) or a pattern. */
  function matcher(query, exact) {
    const re = toRegExp(query);
    if (re) return (text) => { re.lastIndex = 0; return re.test(normalize(text)); };
    const want = normalize(query);
    if (exact) return (text) => normalize(text) === want;
    const lower = want.toLowerCase();
    return (text) => normalize(text).toLowerCase().includes(lower);
  }

  // ---- visibility -------------------------------------------------------------------------

  const style = (el) => el.ownerDocument.defaultView.getComputedStyle(el);

  /** Drawn on screen with a size: what Playwright calls visible. */
  function isVisible(el) {
    if (!el.isConnected) return false;
    const s = style(el);
    if (s.display === "contents") {
      for (const child of el.children) if (isVisible(child)) return true;
      return false;
    }
    if (s.visibility !== "visible") return false;
    const rect = el.getBoundingClientRect();
    return rect.width > 0 && rect.height > 0;
  }

  /** Hidden from assistive technology: aria-hidden on the way up, or not rendered. */
  function hiddenForAria(el) {
    for (let e = el; e; e = e.parentElement) {
      if (e.getAttribute("aria-hidden") === "true") return true;
      const s = style(e);
      if (s.display === "none") return true;
      if (e === el && (s.visibility === "hidden" || s.visibility === "collapse")) return true;
    }
    return false;
  }

  // ---- roles ------------------------------------------------------------------------------

  const inputRoles = {
    button: "button", submit: "button", reset: "button", image: "button", checkbox: "checkbox", radio: "radio",
    range: "slider", number: "spinbutton", search: "searchbox", email: "textbox", tel: "textbox", text: "textbox",
    password: "textbox",
    url: "textbox", "": "textbox",
  };
  const validRoles = new Set(("alert alertdialog application article banner blockquote button caption cell checkbox " +
    "code columnheader combobox complementary contentinfo definition deletion dialog directory document emphasis feed " +
    "figure form generic grid gridcell group heading img insertion link list listbox listitem log main marquee math " +
    "meter menu menubar menuitem menuitemcheckbox menuitemradio navigation none note option paragraph presentation " +
    "progressbar radio radiogroup region row rowgroup rowheader scrollbar search searchbox separator slider spinbutton " +
    "status strong subscript superscript switch tab table tablist tabpanel term textbox time timer toolbar tooltip tree " +
    "treegrid treeitem").split(" "));

  function implicitRole(el) {
    const tag = el.localName;
    switch (tag) {
      case "a": case "area": return el.hasAttribute("href") ? "link" : null;
      case "article": return "article";
      case "aside": return "complementary";
      case "button": return "button";
      case "dialog": return "dialog";
      case "fieldset": case "details": case "optgroup": return "group";
      case "figure": return "figure";
      case "footer": return el.closest("article, aside, main, nav, section") ? null : "contentinfo";
      case "form": return hasOwnName(el) ? "form" : null;
      case "h1": case "h2": case "h3": case "h4": case "h5": case "h6": return "heading";
      case "header": return el.closest("article, aside, main, nav, section") ? null : "banner";
      case "hr": return "separator";
      case "img": return el.getAttribute("alt") === "" && !el.hasAttribute("title") ? "presentation" : "img";
      case "input": {
        const type = (el.getAttribute("type") || "").toLowerCase();
        if (["text", "search", "email", "tel", "url", ""].includes(type) && el.hasAttribute("list")) return "combobox";
        return inputRoles[type] ?? null;
      }
      case "li": return "listitem";
      case "main": return "main";
      case "menu": case "ol": case "ul": return "list";
      case "meter": return "meter";
      case "nav": return "navigation";
      case "option": return "option";
      case "output": return "status";
      case "p": return "paragraph";
      case "progress": return "progressbar";
      case "section": return hasOwnName(el) ? "region" : null;
      case "select": return el.multiple || el.size > 1 ? "listbox" : "combobox";
      case "summary": return "button";
      case "table": return "table";
      case "tbody": case "thead": case "tfoot": return "rowgroup";
      case "td": return el.closest("table")?.getAttribute("role") === "grid" ? "gridcell" : "cell";
      case "textarea": return "textbox";
      case "th": return el.closest("thead") || el.getAttribute("scope") === "col" ? "columnheader"
        : el.getAttribute("scope") === "row" ? "rowheader" : "columnheader";
      case "tr": return "row";
      case "dd": return "definition";
      case "dt": return "term";
      case "blockquote": return "blockquote";
      case "code": return "code";
      case "strong": case "b": return null;
      default: return null;
    }
  }

  function roleOf(el) {
    const explicit = (el.getAttribute("role") || "").split(/\s+/).find((r) => validRoles.has(r));
    if (explicit) return explicit === "none" ? "presentation" : explicit;
    return implicitRole(el);
  }

  /** A native heading's level is its tag's; aria-level speaks for the others. */
  const headingLevel = (el) => (/^h[1-6]$/.test(el.localName) ? Number(el.localName[1]) : Number(el.getAttribute("aria-level")));

  const hasOwnName = (el) => !!(el.getAttribute("aria-label") || el.getAttribute("aria-labelledby") || el.getAttribute("title"));

  // ---- accessible names -------------------------------------------------------------------

  const nameFromContentRoles = new Set(["button", "cell", "checkbox", "columnheader", "gridcell", "heading", "link",
    "menuitem", "menuitemcheckbox", "menuitemradio", "option", "radio", "row", "rowheader", "switch", "tab", "tooltip",
    "treeitem", "legend", "caption", "term", "definition"]);

  const byIds = (el, attr) => (el.getAttribute(attr) || "").split(/\s+/).filter(Boolean)
    .map((id) => el.ownerDocument.getElementById(id)).filter(Boolean);

  function labelsOf(el) {
    const out = [];
    if (el.labels) out.push(...el.labels);
    return out;
  }

  const isInline = (el) => { const d = style(el).display; return d === "inline" || d === "contents"; };

  /** The text a subtree contributes to a name, as assistive technology reads it. */
  function textFrom(node, visiting, hiddenOk) {
    let out = "";
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) out += child.nodeValue;
      else if (child.nodeType === Node.ELEMENT_NODE) {
        if (!hiddenOk && hiddenForAria(child)) continue;
        const part = nameOf(child, visiting, true, hiddenOk);
        out += isInline(child) ? part : ` ${part} `;
      }
    }
    return out;
  }

  function nameOf(el, visiting = new Set(), embedded = false, hiddenOk = false) {
    if (visiting.has(el)) return "";
    visiting.add(el);
    try {
      if (!embedded) {
        const refs = byIds(el, "aria-labelledby");
        if (refs.length) return normalize(refs.map((r) => nameOf(r, visiting, true, true)).join(" "));
      }
      const label = el.getAttribute("aria-label");
      if (label && label.trim()) return normalize(label);
      const role = roleOf(el);
      const tag = el.localName;
      if (tag === "input" || tag === "textarea" || tag === "select") {
        const type = (el.getAttribute("type") || "").toLowerCase();
        if (embedded) {
          if (tag === "select") return normalize([...el.selectedOptions].map((o) => o.textContent).join(" "));
          if (!["checkbox", "radio", "button", "submit", "reset", "image"].includes(type)) return normalize(el.value);
        }
        if (["button", "submit", "reset"].includes(type)) return normalize(el.value || (type === "submit" ? "Submit" : type === "reset" ? "Reset" : ""));
        if (type === "image") return normalize(el.getAttribute("alt") || el.value || "");
        const labels = labelsOf(el);
        if (labels.length) return normalize(labels.map((l) => textFrom(l, visiting, hiddenOk)).join(" "));
        if (el.title) return normalize(el.title);
        return normalize(el.getAttribute("placeholder") || "");
      }
      if (tag === "img") {
        const alt = el.getAttribute("alt");
        if (alt) return normalize(alt);
      }
      if (tag === "fieldset") {
        const legend = el.querySelector(":scope > legend");
        if (legend) return normalize(textFrom(legend, visiting, hiddenOk));
      }
      if (tag === "table") {
        const caption = el.querySelector(":scope > caption");
        if (caption) return normalize(textFrom(caption, visiting, hiddenOk));
      }
      if (embedded || nameFromContentRoles.has(role)) {
        const text = normalize(textFrom(el, visiting, hiddenOk));
        if (text) return text;
      }
      return normalize(el.getAttribute("title") || "");
    } finally {
      visiting.delete(el);
    }
  }

  // ---- element states ---------------------------------------------------------------------

  function isDisabled(el) {
    const native = ["button", "input", "select", "textarea", "option", "optgroup", "fieldset"];
    if (native.includes(el.localName) && el.disabled) return true;
    if (native.includes(el.localName) && el.closest("fieldset[disabled]") && !el.closest("legend")) return true;
    for (let e = el; e; e = e.parentElement) if (e.getAttribute("aria-disabled") === "true") return true;
    return false;
  }

  function checkedState(el) {
    if (el.localName === "input" && (el.type === "checkbox" || el.type === "radio")) return el.checked;
    const aria = el.getAttribute("aria-checked");
    if (aria === "true") return true;
    if (aria === "false") return false;
    if (aria === "mixed") return "mixed";
    return undefined;
  }

  const isEditable = (el) => !el.readOnly && !isDisabled(el) &&
    (el.localName === "input" || el.localName === "textarea" || el.localName === "select" || el.isContentEditable);

  // ---- text -------------------------------------------------------------------------------

  const skippedForText = new Set(["script", "style", "noscript", "head", "template"]);

  /** An element's text as Playwright reads it: its text nodes and its children's, in order. */
  function elementText(el, cache) {
    if (cache.has(el)) return cache.get(el);
    let full = "";
    if (el.localName === "input" && ["submit", "button"].includes(el.type)) full = el.value;
    else {
      for (let child = el.firstChild; child; child = child.nextSibling) {
        if (child.nodeType === Node.TEXT_NODE) full += child.nodeValue;
        else if (child.nodeType === Node.ELEMENT_NODE && !skippedForText.has(child.localName)) full += elementText(child, cache);
      }
    }
    cache.set(el, full);
    return full;
  }

  // ---- the engine -------------------------------------------------------------------------

  const descendants = (root) => [...root.querySelectorAll("*")];

  function inDocumentOrder(elements) {
    const unique = [...new Set(elements)];
    return unique.sort((a, b) => (a === b ? 0 : a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  }

  /** One step of a chain, applied below each element of `scopes`. */
  function step(scopes, s, refs, cache) {
    const below = (test) => inDocumentOrder(scopes.flatMap((scope) => descendants(scope).filter(test)));
    switch (s.kind) {
      case "ref": {
        const el = refs[s.index];
        return el && el.isConnected ? [el] : [];
      }
      case "css":
        return inDocumentOrder(scopes.flatMap((scope) => [...scope.querySelectorAll(s.selector)]));
      case "testid":
        return below((el) => el.getAttribute("data-testid") === s.value);
      case "placeholder": {
        const m = matcher(s.text, s.exact);
        return below((el) => el.hasAttribute("placeholder") && m(el.getAttribute("placeholder")));
      }
      case "alt": {
        const m = matcher(s.text, s.exact);
        return below((el) => el.hasAttribute("alt") && m(el.getAttribute("alt")));
      }
      case "title": {
        const m = matcher(s.text, s.exact);
        return below((el) => el.hasAttribute("title") && m(el.getAttribute("title")));
      }
      case "label": {
        const m = matcher(s.text, s.exact);
        return below((el) => {
          const aria = el.getAttribute("aria-label");
          if (aria && m(aria)) return true;
          const refsBy = byIds(el, "aria-labelledby");
          if (refsBy.length && m(refsBy.map((r) => elementText(r, cache)).join(" "))) return true;
          return labelsOf(el).some((l) => m(elementText(l, cache)));
        });
      }
      case "text": {
        // Unlike the other kinds, text also matches the scope element itself.
        const m = matcher(s.text, s.exact);
        const self = (scope) => (scope.nodeType === Node.ELEMENT_NODE ? [scope] : []);
        return inDocumentOrder(scopes.flatMap((scope) => [...self(scope), ...descendants(scope)])).filter((el) => {
          if (skippedForText.has(el.localName) || el.closest("head")) return false;
          if (!m(elementText(el, cache))) return false;
          for (const child of el.children) if (!skippedForText.has(child.localName) && m(elementText(child, cache))) return false;
          return true;
        });
      }
      case "role": {
        const m = s.name === undefined ? null : matcher(s.name, s.exact);
        return below((el) => {
          if (roleOf(el) !== s.role) return false;
          if (!s.includeHidden && hiddenForAria(el)) return false;
          if (s.level !== undefined && headingLevel(el) !== s.level) return false;
          if (s.checked !== undefined && checkedState(el) !== s.checked) return false;
          if (s.pressed !== undefined && (el.getAttribute("aria-pressed") === "true") !== s.pressed) return false;
          if (s.selected !== undefined && ((el.getAttribute("aria-selected") === "true") || el.selected === true) !== s.selected) return false;
          if (s.expanded !== undefined && (el.getAttribute("aria-expanded") === "true") !== s.expanded) return false;
          if (s.disabled !== undefined && isDisabled(el) !== s.disabled) return false;
          return m === null || m(nameOf(el));
        });
      }
      case "nth": {
        const i = s.index < 0 ? scopes.length + s.index : s.index;
        return i >= 0 && i < scopes.length ? [scopes[i]] : [];
      }
      case "filter": {
        return scopes.filter((el) => {
          if (s.hasText !== undefined && !matcher(s.hasText, false)(elementText(el, cache))) return false;
          if (s.hasNotText !== undefined && matcher(s.hasNotText, false)(elementText(el, cache))) return false;
          if (s.has && resolve(s.has, refs, [el]).length === 0) return false;
          if (s.hasNot && resolve(s.hasNot, refs, [el]).length > 0) return false;
          if (s.visible !== undefined && isVisible(el) !== s.visible) return false;
          return true;
        });
      }
      default:
        throw new Error(`unknown locator step ${s.kind}`);
    }
  }

  function resolve(steps, refs = [], roots = [document]) {
    const cache = new Map();
    let scopes = roots;
    for (const s of steps) {
      // A filter or an index applies to the matches so far; any other step looks below them.
      scopes = step(scopes, s, refs, cache);
    }
    return scopes;
  }

  /** The one element a strict locator names, or why there is none. */
  function single(steps, refs, what) {
    const found = resolve(steps, refs);
    if (found.length > 1) throw new Error(`strict mode violation: ${what} resolved to ${found.length} elements`);
    return found[0] ?? null;
  }

  // ---- actions the page takes itself ------------------------------------------------------

  function box(el) {
    const r = el.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }

  /** Wholly inside the window's view. */
  function inView(el) {
    const r = el.getBoundingClientRect();
    return r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
  }

  /** Whether a click in the middle of `el` reaches it (nothing lies over it). */
  function hitTarget(el) {
    const r = el.getBoundingClientRect();
    const x = r.x + r.width / 2;
    const y = r.y + r.height / 2;
    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return "outside";
    const top = document.elementFromPoint(x, y);
    if (!top) return "outside";
    if (top === el || el.contains(top)) return "ok";
    // A label forwards its clicks to its control.
    if (top.localName === "label" && top.control === el) return "ok";
    const label = el.closest("label");
    if (label && (top === label || label.contains(top))) return "ok";
    return `<${top.localName}${top.className ? ` class="${String(top.className)}"` : ""}> lies over it`;
  }

  function setValue(el, value) {
    const proto = el.localName === "textarea" ? HTMLTextAreaElement.prototype
      : el.localName === "select" ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true, composed: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
  }

  /** Replaces a field's content the way typed or pasted text arrives: one input event. */
  function fill(el, value) {
    const type = (el.getAttribute("type") || "").toLowerCase();
    if (el.localName === "input" && ["color", "date", "time", "datetime-local", "month", "range", "week"].includes(type)) {
      setValue(el, value);
      return;
    }
    el.focus();
    if (el.isContentEditable) {
      const range = document.createRange();
      range.selectNodeContents(el);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
    } else {
      try {
        el.select();
      } catch {
        // kinds without a selection are written below
      }
    }
    const done = value === "" ? document.execCommand("delete") : document.execCommand("insertText", false, value);
    const now = el.isContentEditable ? el.textContent : el.value;
    if (!done || now !== value) setValue(el, value);
  }

  function selectOption(el, wanted) {
    if (el.localName !== "select") throw new Error("not a <select> element");
    const options = [...el.options];
    const picked = [];
    for (const w of wanted) {
      const found = options.find((o) => (w.value !== undefined && o.value === w.value) ||
        (w.label !== undefined && o.label === w.label) || (w.index !== undefined && o.index === w.index) ||
        (w.any !== undefined && (o.value === w.any || o.label === w.any)));
      if (!found) return null;
      picked.push(found);
    }
    for (const o of options) o.selected = picked.includes(o);
    el.dispatchEvent(new Event("input", { bubbles: true, composed: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
    return picked.map((o) => o.value);
  }

  // WebKit keeps the line break of a last block (a paragraph) in innerText, where the standard
  // and Chromium drop line breaks at either end: read as the standard says.
  const innerText = (el) => (el.innerText ?? "").replace(/^\n+|\n+$/g, "");

  const runtime = {
    innerText,
    resolve, single, isVisible, inView, isDisabled, isEditable, checkedState, hitTarget, box, fill, selectOption, nameOf,
    roleOf, elementText: (el) => elementText(el, new Map()),
  };
  Object.defineProperty(window, KEY, { value: runtime, configurable: true });
  return runtime;
}
