// Frostelle's window in a page: the depth control with the desktop's rules (the same C++ as the
// window's, IntegerText, in the WebAssembly module), "Zeichnen", and the drawing area drawn by the
// same drawing into device pixels. No framework, no network: everything is in this page, or
// beside it in the folder form.

const element = (id) => document.getElementById(id);
const field = element('tiefe');
const upButton = element('hoeher');
const downButton = element('niedriger');
const drawButton = element('zeichnen');
const canvas = element('bild');
const menu = element('menue');
const note = element('meldung');
const paper = element('druck');

const formColour = '#efefef';
const panelWidth = 65; // CSS pixels, as the form's panel
const depthWords = ['null', 'eins', 'zwei', 'drei', 'vier', 'fünf', 'sechs', 'sieben', 'acht',
  'neun', 'zehn', 'elf', 'zwölf'];
// The browsers' own bounds on a canvas (Chromium's and Firefox's): beyond them a canvas stays
// blank without a word.
const largestSide = 32767;
const largestArea = 268435456;

let wasm = null;
let threads = false;
// The last press as drawn: its size, depth and window; its pixels stay in the module.
let kept = null;
let deviceSize = { width: 0, height: 0 };
let resolveFirstSize;
const firstSize = new Promise((resolve) => { resolveFirstSize = resolve; });

function showNote(text) {
  note.textContent = text;
  note.hidden = false;
}

function clearNote() {
  note.hidden = true;
  note.textContent = '';
}

// ---- the WebAssembly module -------------------------------------------------------------------

function loadScript(source) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = source;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${source} fehlt`));
    document.head.append(script);
  });
}

async function loadModule() {
  // The one-file form has the glue in the page already; the folder form has it beside the page,
  // with the threaded build where the page is cross-origin isolated and that build is there.
  if (typeof createFrostelle !== 'function') {
    if (self.crossOriginIsolated) {
      try {
        await loadScript('frostelle-threads.js');
        threads = true;
      } catch {
        threads = false;
      }
    }
    if (!threads)
      await loadScript('frostelle.js');
  }
  // eslint-disable-next-line no-undef
  return createFrostelle({ print() {}, printErr() {} });
}

// The module's memory. With threads a press may grow it on another thread, and the glue's own
// views see the new buffer only when the glue next looks: the memory's own buffer is the one.
function memory() {
  const shared = wasm.wasmMemory;
  return shared ? shared.buffer : wasm.HEAPU8.buffer;
}

// Calls into the module with a text as UTF-16 code units in its memory.
function withText(text, call) {
  const bytes = Math.max(2, text.length * 2);
  const pointer = wasm._malloc(bytes);
  if (!pointer)
    throw new RangeError('kein Speicher');
  try {
    const units = new Uint16Array(memory(), pointer, text.length);
    for (let i = 0; i < text.length; ++i)
      units[i] = text.charCodeAt(i);
    return call(pointer, text.length);
  } finally {
    wasm._free(pointer);
  }
}

// ---- the depth control: the window's rules -----------------------------------------------------

const decimalSeparator = (() => {
  try {
    const part = new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === 'decimal');
    return part ? part.value : '.';
  } catch {
    return '.';
  }
})();

function depthOf(text) {
  return withText(text, (p, n) => wasm._frostelle_depth_of(p, n));
}

function admits(typed) {
  return withText(typed, (p, n) =>
    withText(decimalSeparator, (s, m) => wasm._frostelle_admits(p, n, s, m))) === 1;
}

function showValue() {
  field.setAttribute('aria-valuenow', String(depthOf(field.value)));
}

function setValue(value) {
  field.value = String(value);
  showValue();
  prepareSoon();
}

function step(steps) {
  setValue(withText(field.value, (p, n) => wasm._frostelle_stepped(p, n, steps)));
}

function holdInRange() {
  const held = withText(field.value, (p, n) => wasm._frostelle_held(p, n));
  if (held >= 0)
    setValue(held);
}

function setUpField() {
  // Up and Down step; Enter is refused, as the window's control refuses it (it does not draw).
  field.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      step(event.key === 'ArrowUp' ? 1 : -1);
    } else if (event.key === 'Enter') {
      event.preventDefault();
    }
  });
  // Typing admits only what can be part of a number; pasting and dropping keep any text.
  field.addEventListener('beforeinput', (event) => {
    if ((event.inputType === 'insertText' || event.inputType === 'insertCompositionText')
        && event.data !== null && !admits(event.data))
      event.preventDefault();
  });
  field.addEventListener('input', () => {
    showValue();
    prepareSoon();
  });
  // Tabbing in selects the depth, so that a digit replaces it; a click places the cursor.
  let byPointer = false;
  field.addEventListener('pointerdown', () => { byPointer = true; });
  field.addEventListener('focus', () => {
    if (!byPointer)
      field.select();
    byPointer = false;
  });
  field.addEventListener('blur', holdInRange);

  // The arrows step on the press, and again after 400 ms every 100 ms while held; they never
  // take the focus.
  for (const [button, steps] of [[upButton, 1], [downButton, -1]]) {
    let timer = 0;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
    };
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0)
        return;
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      stop();
      step(steps);
      timer = setTimeout(() => { timer = setInterval(() => step(steps), 100); }, 400);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      button.addEventListener(type, stop);
  }
}

// ---- the drawing area ---------------------------------------------------------------------------

function panelInDevicePixels() {
  return Math.round(panelWidth * devicePixelRatio);
}

// The canvas keeps one canvas pixel to each device pixel; a new size keeps the last press's
// picture at the top left on the form's colour, as the window's surface does.
function fitCanvas() {
  if (canvas.width === deviceSize.width && canvas.height === deviceSize.height)
    return;
  canvas.width = deviceSize.width;
  canvas.height = deviceSize.height;
  paintKept();
}

// The last press's pixels as an ImageData: a view of the module's memory, made afresh each time
// since a memory that grows replaces its buffer; a copy where the memory is shared (threads),
// which ImageData does not take. Null before a press and for an empty area.
function keptImage() {
  if (!kept || kept.width === 0 || kept.height === 0)
    return null;
  const pixels = new Uint8ClampedArray(memory(), wasm._frostelle_pixels(),
    kept.width * kept.height * 4);
  const shared = typeof SharedArrayBuffer === 'function'
    && pixels.buffer instanceof SharedArrayBuffer;
  return new ImageData(shared ? pixels.slice() : pixels, kept.width, kept.height);
}

// False when the picture could not be made (no memory for it): the area shows the form's colour.
function paintKept() {
  const context = canvas.getContext('2d');
  if (!context)
    return false;
  context.fillStyle = formColour;
  context.fillRect(0, 0, canvas.width, canvas.height);
  try {
    const image = keptImage();
    if (image)
      context.putImageData(image, 0, 0);
    return true;
  } catch {
    return false;
  }
}

function watchSize() {
  const measure = (entry) => {
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (box)
      return { width: box.inlineSize, height: box.blockSize };
    return {
      width: Math.round(entry.contentRect.width * devicePixelRatio),
      height: Math.round(entry.contentRect.height * devicePixelRatio),
    };
  };
  const observer = new ResizeObserver((entries) => {
    deviceSize = measure(entries[entries.length - 1]);
    fitCanvas();
    prepareSoon();
    resolveFirstSize();
  });
  try {
    observer.observe(canvas, { box: 'device-pixel-content-box' });
  } catch {
    observer.observe(canvas);
  }
}

// As the window does: once the area's size and the depth have stayed for 100 ms, the press they
// call for is worked out ahead (on the drawing's threads where there are any).
let prepareTimer = 0;
function prepareSoon() {
  if (!wasm)
    return;
  clearTimeout(prepareTimer);
  prepareTimer = setTimeout(() => {
    wasm._frostelle_prepare(depthOf(field.value), deviceSize.width, deviceSize.height,
      panelInDevicePixels());
  }, 100);
}

function describePicture() {
  canvas.setAttribute('aria-label', kept
    ? `Koch'sche Frostelle der Tiefe ${depthWords[kept.depth]}`
    : 'Noch keine Frostelle gezeichnet');
}

// One press of "Zeichnen" in a drawing area of the given device pixels: what the window's button
// does, the figure drawn by the module. A failure leaves a German message and a usable page.
function press(size = deviceSize) {
  closeMenu();
  clearNote();
  const depth = depthOf(field.value);
  const { width, height } = size;
  const panel = panelInDevicePixels();
  if (width > largestSide || height > largestSide || width * height > largestArea) {
    showNote(`Eine Zeichenfläche von ${width} × ${height} Pixeln ist größer, als der Browser `
      + 'sie zulässt. Ein kleineres Fenster oder ein geringerer Zoom hilft.');
    return { drawn: false };
  }
  const begun = performance.now();
  const status = wasm._frostelle_draw(depth, width, height, panel);
  if (status !== 0) {
    kept = null;
    describePicture();
    paintKept();
    showNote(status === 1
      ? 'Für eine Zeichnung dieser Größe reicht der Speicher nicht. Ein kleineres Fenster oder '
        + 'eine geringere Tiefe hilft.'
      : `Eine Zeichenfläche von ${width} × ${height} Pixeln gibt es nicht.`);
    return { drawn: false };
  }
  kept = {
    width,
    height,
    depth,
    geometry: {
      client: { width: panel + width, height },
      outer: { width: panel + width + 8, height: height + 39 },
      panel,
    },
  };
  if (width === deviceSize.width && height === deviceSize.height && !paintKept()) {
    kept = null;
    describePicture();
    showNote('Für das Bild dieser Zeichnung reicht der Speicher des Browsers nicht. Ein '
      + 'kleineres Fenster hilft.');
    return { drawn: false };
  }
  describePicture();
  return { drawn: true, milliseconds: performance.now() - begun };
}

// ---- saving, copying, printing ------------------------------------------------------------------

function svgText() {
  const pointer = wasm._frostelle_svg();
  if (!pointer)
    throw new RangeError('kein Speicher');
  const bytes = new Uint8Array(memory(), pointer, wasm._frostelle_svg_length()).slice();
  return new TextDecoder().decode(bytes);
}

function pngBlob() {
  const sheet = document.createElement('canvas');
  sheet.width = kept.width;
  sheet.height = kept.height;
  sheet.getContext('2d').putImageData(keptImage(), 0, 0);
  return new Promise((resolve, reject) => sheet.toBlob(
    (blob) => (blob ? resolve(blob) : reject(new Error('kein Bild'))), 'image/png'));
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function fileName(extension) {
  return `frostelle-tiefe-${kept.depth}.${extension}`;
}

async function savePng() {
  try {
    download(await pngBlob(), fileName('png'));
  } catch {
    showNote('Das Bild konnte nicht als PNG gespeichert werden.');
  }
}

function saveSvg() {
  try {
    download(new Blob([svgText()], { type: 'image/svg+xml' }), fileName('svg'));
  } catch {
    showNote('Das Bild konnte nicht als SVG gespeichert werden.');
  }
}

async function copyPicture() {
  try {
    if (!navigator.clipboard || typeof ClipboardItem !== 'function')
      throw new Error('keine Zwischenablage');
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': pngBlob() })]);
  } catch {
    showNote('Das Bild konnte nicht in die Zwischenablage kopiert werden: Dieser Browser lässt '
      + 'es hier nicht zu.');
  }
}

// On paper, as the window prints: the figure alone (the print stylesheet hides the area's colour
// and the outline), centred and as large as the page allows, as vector.
function preparePrint() {
  paper.textContent = '';
  const box = wasm && wasm._frostelle_figure_box();
  if (!kept || !box)
    return;
  try {
    paper.innerHTML = svgText().replace(/^<\?xml[^>]*>\s*/, '');
    const [left, top, right, bottom] = new Int32Array(memory(), box, 4);
    const svg = paper.querySelector('svg');
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('viewBox', `${left} ${top} ${right - left} ${bottom - top}`);
  } catch {
    paper.textContent = '';
    showNote('Für den Druck dieses Bildes reicht der Speicher nicht.');
  }
}

// ---- the picture menu ---------------------------------------------------------------------------

const menuItems = [...menu.querySelectorAll('[role=menuitem]')];
let focusBeforeMenu = null;

function openMenu(x, y) {
  const empty = !keptImage();
  for (const item of menuItems)
    item.setAttribute('aria-disabled', String(empty));
  menu.hidden = false;
  const area = menu.parentElement.getBoundingClientRect();
  menu.style.left = `${Math.max(0, Math.min(x, area.width - menu.offsetWidth))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, area.height - menu.offsetHeight))}px`;
  focusBeforeMenu = document.activeElement;
  menuItems[0].focus();
}

function closeMenu() {
  if (menu.hidden)
    return;
  menu.hidden = true;
  if (focusBeforeMenu && focusBeforeMenu !== document.body)
    focusBeforeMenu.focus();
  focusBeforeMenu = null;
}

function setUpMenu() {
  canvas.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    const area = canvas.getBoundingClientRect();
    openMenu(event.clientX - area.left, event.clientY - area.top);
  });
  // The menu key and Shift+F10 open it in the middle of the drawing area, from anywhere; the
  // window's shortcuts save (Ctrl+S, as PNG) and copy (Ctrl+Shift+C); Ctrl+P is the browser's.
  document.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      const area = canvas.getBoundingClientRect();
      openMenu(area.width / 2, area.height / 2);
    } else if (event.ctrlKey && !event.altKey && key === 's' && !event.shiftKey) {
      event.preventDefault();
      if (keptImage())
        savePng();
    } else if (event.ctrlKey && !event.altKey && key === 'c' && event.shiftKey) {
      event.preventDefault();
      if (keptImage())
        copyPicture();
    }
  });
  menu.addEventListener('keydown', (event) => {
    const at = menuItems.indexOf(document.activeElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const next = (at + (event.key === 'ArrowDown' ? 1 : menuItems.length - 1)) % menuItems.length;
      menuItems[next].focus();
    } else if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      closeMenu();
    }
  });
  document.addEventListener('pointerdown', (event) => {
    if (!menu.contains(event.target))
      closeMenu();
  });
  const actions = {
    'als-png': savePng,
    'als-svg': saveSvg,
    kopieren: copyPicture,
    drucken: () => window.print(),
  };
  for (const item of menuItems) {
    item.addEventListener('click', () => {
      const disabled = item.getAttribute('aria-disabled') === 'true';
      closeMenu();
      if (!disabled)
        actions[item.id]();
    });
  }
}

// ---- start ----------------------------------------------------------------------------------------

async function start() {
  watchSize();
  try {
    wasm = await loadModule();
  } catch {
    showNote('Die Frostelle konnte nicht geladen werden: Ihr Programmteil (frostelle.js, '
      + 'frostelle.wasm) fehlt oder ist beschädigt, oder der Browser kann WebAssembly nicht '
      + 'ausführen. In der Ordnerform braucht die Seite einen Webserver; frostelle.html als eine '
      + 'Datei öffnet sich auch ohne.');
    throw new Error('not loaded');
  }
  setUpField();
  setUpMenu();
  drawButton.addEventListener('click', () => press());
  // Like the window's button, Enter does not press it; Space does.
  drawButton.addEventListener('keydown', (event) => {
    if (event.key === 'Enter')
      event.preventDefault();
  });
  addEventListener('beforeprint', preparePrint);
  addEventListener('afterprint', () => { paper.textContent = ''; });
  for (const control of [field, upButton, downButton, drawButton])
    control.disabled = false;
  prepareSoon();
  await firstSize;
  // A shared address draws its depth at once: the text as if pasted, held in range as on
  // leaving the control.
  const asked = new URLSearchParams(location.search).get('tiefe');
  if (asked !== null) {
    field.value = asked.slice(0, 64);
    holdInRange();
    showValue();
    press();
  }
}

const ready = start();

// For tests and benchmarks: the page's state, and a press without the mouse.
window.frostelle = {
  ready,
  get threads() { return threads; },
  // Sets the depth text and presses "Zeichnen"; size (device pixels) stands in for the area's.
  draw(depth, size) {
    field.value = String(depth);
    showValue();
    return press(size);
  },
  // The canvas as shown: width, height and RGBA bytes.
  pixels() {
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  },
  // The last press: its depth and window (client, outer, panel) in device pixels, or null.
  press() {
    return kept ? { depth: kept.depth, geometry: kept.geometry } : null;
  },
  svg: () => svgText(),
};
ready.catch(() => {}); // a failure is shown on the page
