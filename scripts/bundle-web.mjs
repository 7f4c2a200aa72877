#!/usr/bin/env node
// Bundles the web game into one folder: the page, its stylesheet, the boot module, the game
// module and its wasm, the updater's binding, the typeface, the manifest, the offline cache
// and the artwork.
// Files under assets/ get a content hash in their names (name-XXXXXXXX.ext), so they can be
// cached for good; the page gets its content security policy (assets/content-policy.txt) with the
// SHA-256 of each script (the desktop host works out the same digests from the files it embeds).
// Scripts are minified; each weight of the typeface gets a basic file cut from its full one (with
// pyftsubset), which is all the screens' own texts need.
// Only changed files are rewritten and files of older builds are removed, so the folder is always
// exactly one build. Every compressible file gets Brotli (.br) and gzip (.gz) copies beside it for
// the server to send; the offline worker gets the build's file list, to store at install.
//
//   node scripts/bundle-web.mjs --game build/wasm/web/index.js --assets assets \
//        --fonts node_modules/@fontsource/fredoka/files --out build/web \
//        [--connect "https://a https://b"] [--maker quolma]
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { brotliCompressSync, gzipSync, constants as zlib } from 'node:zlib';
import { minify } from 'terser';

const BROTLI_BUDGET = 400 * 1024;  // wasm + scripts, compressed: what a first visit downloads
// woff2 only: every browser and web view the game runs in reads it, and the offline worker and the
// desktop host would otherwise carry fonts no page asks for.
const FONT_WEIGHTS = ['600', '700'];
const COMPRESSIBLE = /\.(html|js|css|wasm|webmanifest|svg|json)$/;  // fonts and PNGs are compressed already
const ROOT_FILES = ['manifest.webmanifest', 'sw.js', 'favicon.svg', 'icon-192.png', 'icon-512.png',
                    'quolma-logo.svg', 'quolma-mark.svg'];

function options(argv) {
  const out = { connect: '', maker: 'quolma' };
  for (let i = 2; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['game', 'assets', 'fonts', 'out'])
    if (!out[name]) throw new Error(`bundle-web: --${name} is required`);
  return out;
}

const hex8 = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 8);
const sha256 = (bytes) => 'sha256-' + createHash('sha256').update(bytes).digest('base64');
const hashedName = (name, bytes) => {
  const ext = name.slice(name.indexOf('.'));
  return `assets/${name.slice(0, -ext.length)}-${hex8(bytes)}${ext}`;
};

// The stylesheet as served: no comments, no layout whitespace (it quotes no text in which
// either would matter).
const minifyCss = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ')
  .replace(/ ?([{};]) ?/g, '$1').replace(/;}/g, '}').trim();

const escapeHtml = (text) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

// Replaces every occurrence of `from` (there must be one) with `to`.
function replaceAll(text, from, to, where) {
  if (!text.includes(from)) throw new Error(`bundle-web: ${where} does not mention ${from}`);
  return text.split(from).join(to);
}

// A script as served: names shortened and whitespace gone (a script module, so its own top-level
// names are free to shorten; what it exports and the properties it reads keep their names).
async function minifyScript(bytes, where) {
  const result = await minify(bytes.toString(), { module: true, ecma: 2020, compress: { passes: 2 }, mangle: true });
  if (!result.code) throw new Error(`bundle-web: ${where} did not minify`);
  return Buffer.from(result.code);
}

// The unicode-range of the stylesheet's face whose source is `file`, as "U+0020-007E,U+00A0,...".
function unicodeRangeOf(css, file) {
  const face = css.split('@font-face').find((block) => block.includes(`url(./${file})`));
  const range = face && /unicode-range:([^;}]+)/.exec(face);
  if (!range) throw new Error(`bundle-web: style.css gives no unicode-range for ${file}`);
  return range[1].replace(/\s+/g, '');
}

// A woff2 font with only the letters of `range`, cut from `source` (kerning and ligatures kept,
// no hinting: the typeface is drawn large and the subset is what a first visit downloads).
function cutFont(source, range) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zl-font-'));
  try {
    const out = path.join(dir, 'cut.woff2');
    execFileSync('pyftsubset', [source, `--unicodes=${range}`, '--layout-features=kern,liga', '--no-hinting',
                                '--flavor=woff2', `--output-file=${out}`], { stdio: ['ignore', 'ignore', 'inherit'] });
    return fs.readFileSync(out);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function build(opt) {
  const files = new Map();  // path in the bundle -> Buffer
  const read = (file) => fs.readFileSync(file);
  const page = (name) => read(path.join(opt.assets, name));

  // The game module and its wasm: the module finds the wasm by its name, next to itself.
  const gameDir = path.dirname(opt.game);
  const wasm = read(path.join(gameDir, path.basename(opt.game, '.js') + '.wasm'));
  const wasmName = hashedName('index.wasm', wasm);
  files.set(wasmName, wasm);
  const gameJs = await minifyScript(replaceAll(read(opt.game).toString(), '"index.wasm"',
                                               JSON.stringify(path.basename(wasmName)), 'the game module'), 'the game module');
  const gameName = hashedName('index.js', gameJs);
  files.set(gameName, gameJs);

  // The desktop updater's binding, imported on demand by the update check.
  const updater = page('dist-js.js');
  const updaterName = hashedName('dist-js.js', updater);
  files.set(updaterName, updater);

  let bootText = replaceAll(page('boot.js').toString(), "'./index.js'", `'./${path.basename(gameName)}'`, 'boot.js');
  bootText = replaceAll(bootText, "'./dist-js.js'", `'./${path.basename(updaterName)}'`, 'boot.js');
  const boot = await minifyScript(bootText, 'boot.js');
  const bootName = hashedName('boot.js', boot);
  files.set(bootName, boot);

  // The stylesheet names the font files by their package names, and each weight's basic file by
  // the name it is given here.
  let css = page('style.css').toString();
  const addFont = (font, bytes) => {
    const name = hashedName(font, bytes);
    files.set(name, bytes);
    css = replaceAll(css, `url(./${font})`, `url(./${path.basename(name)})`, 'style.css');
    return name;
  };
  const fullFonts = new Set();
  for (const weight of FONT_WEIGHTS) {
    const full = path.join(opt.fonts, `fredoka-latin-${weight}-normal.woff2`);
    const basic = `fredoka-basic-${weight}.woff2`;
    addFont(basic, cutFont(full, unicodeRangeOf(css, basic)));
    fullFonts.add(addFont(path.basename(full), read(full)));
  }
  const cssBytes = Buffer.from(minifyCss(css));
  const cssName = hashedName('index.css', cssBytes);
  files.set(cssName, cssBytes);

  for (const name of ROOT_FILES) files.set(name, page(name));
  // The full fonts are stored when a text first asks for them, not at install.
  files.set('sw.js', await minifyScript(offlineWorker(files, fullFonts), 'sw.js'));

  // The policy: the scripts are the boot module, the game module, the updater's binding and
  // the offline cache.
  const scripts = { ['/' + bootName]: boot, ['/' + gameName]: gameJs, ['/' + updaterName]: updater,
                    '/sw.js': files.get('sw.js') };
  const scriptHashes = Object.fromEntries(Object.entries(scripts).map(([name, bytes]) => [name, sha256(bytes)]));
  const sources = (list) => list.map((source) => ' ' + source).join('');
  const policyText = page('content-policy.txt').toString().split('\n').map((line) => line.trim())
    .find((line) => line && !line.startsWith('#'));
  let policy = replaceAll(policyText, ' @SCRIPTS@', sources(Object.values(scriptHashes).map((h) => `'${h}'`)),
                          'content-policy.txt');
  policy = replaceAll(policy, ' @CONNECT@', sources(opt.connect.split(/\s+/).filter(Boolean)), 'content-policy.txt');

  let html = page('index.html').toString();
  html = replaceAll(html, '@POLICY@', policy, 'index.html');
  html = replaceAll(html, '@MAKER_NAME@', escapeHtml(opt.maker), 'index.html');
  html = replaceAll(html, '"./style.css"', `"./${cssName}"`, 'index.html');
  html = replaceAll(html, '"./boot.js"', `"./${bootName}"`, 'index.html');
  files.set('index.html', Buffer.from(html));

  addCompressedCopies(files);
  const served = (name) => (files.get(name + '.br') ?? files.get(name)).length;
  const startupBytes = served(wasmName) + Object.keys(scripts).reduce((sum, name) => sum + served(name.slice(1)), 0);

  return { files, startupBytes };
}

// The worker with its build id and the list of files it stores at install: every file but
// itself, the page (which it stores under the root address) and the `later` ones. The id changes
// with any file's bytes, so each build has a cache of its own.
function offlineWorker(files, later) {
  const all = [...files.keys()].filter((name) => name !== 'sw.js' && name !== 'index.html').sort();
  const build = hex8(all.map((name) => name + ' ' + hex8(files.get(name))).join('\n'));
  const names = all.filter((name) => !later.has(name));
  let text = replaceAll(files.get('sw.js').toString(), "'@BUILD@'", `'${build}'`, 'sw.js');
  text = replaceAll(text, "['@FILES@']", JSON.stringify(names.map((name) => './' + name)), 'sw.js');
  return Buffer.from(text);
}

// Brotli and gzip copies of each compressible file, where they come out smaller.
function addCompressedCopies(files) {
  for (const [name, bytes] of [...files]) {
    if (!COMPRESSIBLE.test(name)) continue;
    const copies = {
      br: brotliCompressSync(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
      gz: gzipSync(bytes, { level: 9 }),
    };
    for (const [ext, copy] of Object.entries(copies)) if (copy.length < bytes.length) files.set(`${name}.${ext}`, copy);
  }
}

// Makes `out` hold exactly `files`: writes what differs, removes what the build no longer has.
function sync(out, files) {
  fs.mkdirSync(out, { recursive: true });
  const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? walk(full) : [path.relative(out, full)];
  });
  for (const old of walk(out))
    if (!files.has(old.split(path.sep).join('/'))) fs.rmSync(path.join(out, old));
  for (const [name, bytes] of files) {
    const target = path.join(out, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    if (!fs.existsSync(target) || !fs.readFileSync(target).equals(bytes)) fs.writeFileSync(target, bytes);
  }
}

const opt = options(process.argv);
const { files, startupBytes } = await build(opt);
sync(opt.out, files);
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
console.log(`bundle-web: ${files.size} files in ${opt.out}; wasm + scripts ${kb(startupBytes)} as served with Brotli`);
if (startupBytes > BROTLI_BUDGET)
  console.warn(`bundle-web: warning: over the ${kb(BROTLI_BUDGET)} start-up budget`);
