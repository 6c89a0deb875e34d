// The page's WebAssembly module under node: what the page relies on of it, in the three cases
// below. Usage: node --no-experimental-fetch module.js CASE SITE_FOLDER
//   threads   the threaded module draws the pixels of the one without threads, walks ahead
//             between the presses included
//   memory    a press the memory cannot hold fails with its status and the next press draws
//   depth     the depth control's rules through the module's calls, as the window has them
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');

const [testCase, site] = process.argv.slice(2);

function load(name) {
  // eslint-disable-next-line global-require, import/no-dynamic-require
  return require(path.resolve(site, name))({ print() {}, printErr() {} });
}

// 32-bit FNV-1a over the drawing area's RGBA bytes after a press, and how many pixels are black.
function press(module, depth, width, height, panel) {
  const status = module._frostelle_draw(depth, width, height, panel);
  if (status !== 0)
    return { status };
  // Through the module's memory where it has one, as the page reads it.
  const buffer = module.wasmMemory ? module.wasmMemory.buffer : module.HEAPU8.buffer;
  const bytes = new Uint8Array(buffer, module._frostelle_pixels(), width * height * 4);
  let hash = 0x811c9dc5;
  let black = 0;
  for (let i = 0; i < bytes.length; i += 4) {
    if (bytes[i] === 0 && bytes[i + 1] === 0 && bytes[i + 2] === 0)
      ++black;
    for (let k = 0; k < 4; ++k)
      hash = Math.imul(hash ^ bytes[i + k], 0x01000193) >>> 0;
  }
  return { status, hash, black };
}

// Windows of the page: the drawing area and the panel in device pixels (scale 1, 2 and odd).
const areas = [[662, 580, 65], [333, 201, 130], [1985, 1057, 65], [5, 3, 81]];

async function threads() {
  const single = await load('frostelle.js');
  const threaded = await load('frostelle-threads.js');
  // The page reads a threaded press through the memory: the glue's views may be those of the
  // buffer before another thread grew it.
  assert.ok(threaded.wasmMemory instanceof WebAssembly.Memory, 'the threaded module has no wasmMemory');
  for (const [width, height, panel] of areas) {
    for (let depth = 0; depth <= 12; ++depth) {
      const expected = press(single, depth, width, height, panel);
      // A walk ahead for another depth, still going or done when the press comes, changes
      // nothing of it.
      threaded._frostelle_prepare(12 - depth, width, height, panel);
      const drawn = press(threaded, depth, width, height, panel);
      assert.equal(expected.status, 0);
      assert.deepEqual(drawn, expected, `depth ${depth} in ${width}x${height}, panel ${panel}`);
      // The top line of the clearing outline at least: no blank picture passes.
      assert.ok(expected.black >= width, `depth ${depth} in ${width}x${height} drew nothing`);
    }
  }
}

async function memory() {
  const module = await load('frostelle.js');
  const expected = press(module, 5, 640, 480, 65);
  // 30000 x 30000 pixels are 3.6 GB, more than the memory may grow to (2 GB); 40000 x 40000
  // more than a 32-bit size counts.
  for (const side of [30000, 40000]) {
    assert.equal(module._frostelle_draw(12, side, side, 65), 1, `${side} x ${side}`);
    assert.deepEqual(press(module, 5, 640, 480, 65), expected);
  }
  // No window is this wide.
  assert.equal(module._frostelle_draw(3, 2147483600, 10, 65), 2);
  assert.equal(module._frostelle_draw(3, -1, 10, 65), 2);
  assert.deepEqual(press(module, 5, 640, 480, 65), expected);
}

function withText(module, text, call) {
  const pointer = module._malloc(Math.max(2, text.length * 2));
  for (let i = 0; i < text.length; ++i)
    module.HEAPU16[(pointer >> 1) + i] = text.charCodeAt(i);
  try {
    return call(pointer, text.length);
  } finally {
    module._free(pointer);
  }
}

async function depth() {
  const module = await load('frostelle.js');
  const depthOf = (text) => withText(module, text, (p, n) => module._frostelle_depth_of(p, n));
  const stepped = (text, steps) =>
    withText(module, text, (p, n) => module._frostelle_stepped(p, n, steps));
  const held = (text) => withText(module, text, (p, n) => module._frostelle_held(p, n));
  const admits = (typed, separator) => withText(module, typed, (p, n) =>
    withText(module, separator, (s, m) => module._frostelle_admits(p, n, s, m)));
  // text, the depth a press draws, after Up, after Down, what leaving the field puts in place
  const table = [
    ['0', 0, 1, 0, -1],
    ['7', 7, 8, 6, -1],
    ['  +9', 9, 10, 8, -1],
    ['12', 12, 12, 11, -1],
    ['13', 12, 12, 12, 12],
    ['99', 12, 12, 12, 12],
    ['-3', 0, 0, 0, 0],
    ['$A', 10, 11, 9, -1],
    ['0x0c', 12, 12, 11, -1],
    ['0xFF', 12, 12, 12, 12],
    ['abc', 0, 1, 0, -1],
    ['', 0, 1, 0, -1],
    ['2147483647', 12, 12, 12, 12],
    ['2147483648', 0, 1, 0, -1],
    ['ö', 0, 1, 0, -1],
  ];
  for (const [text, drawn, up, down, left] of table) {
    assert.equal(depthOf(text), drawn, `the depth of "${text}"`);
    assert.equal(stepped(text, 1), up, `Up from "${text}"`);
    assert.equal(stepped(text, -1), down, `Down from "${text}"`);
    assert.equal(held(text), left, `leaving "${text}"`);
  }
  // typed, the decimal separator, admitted
  const typing = [['5', ',', 1], ['-', ',', 1], ['+', '.', 1], [',', ',', 1], [',', '.', 0],
    ['x', ',', 0], ['$', ',', 0], ['a', ',', 0], ['\b', ',', 1], ['\u007f', ',', 1],
    ['٣', ',', 0], ['12', ',', 1], ['1a', ',', 0]];
  for (const [typed, separator, admitted] of typing)
    assert.equal(admits(typed, separator), admitted, `typing "${typed}" (separator "${separator}")`);
}

const cases = { threads, memory, depth };
if (!cases[testCase]) {
  console.error(`module.js: no case "${testCase}" (${Object.keys(cases).join(', ')})`);
  process.exit(2);
}
cases[testCase]().then(() => process.exit(0), (error) => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});
