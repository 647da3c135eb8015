// Holds the details rows that colour_rows prints (stdin) against independent libraries:
// colorjs.io (by CSS Color 4's editors) for the formats, culori's WCAG luminance and contrast
// for the contrast. Each expected figure is the library's exact value rounded by the rule
// colour/colour_formats.h and colour/contrast.h state; where the library's value lies within
// 1e-9 of a rounding edge (a half, or a band's threshold), its last bits cannot tell the side,
// and either neighbour is taken (those are counted: the unit tests decide them exactly).
import Color from "colorjs.io";
import { wcagContrast } from "culori";
import { createInterface } from "node:readline";

const EDGE = 1e-9;
let ties = 0;

// The figures a value may show at `places` decimals: the nearest, a half up; both neighbours
// of a half that the library's value is too close to tell.
function roundings(value, places) {
  const scaled = value * 10 ** places;
  const candidates = new Set([Math.floor(scaled + 0.5)]);
  const fraction = scaled - Math.floor(scaled);
  if (Math.abs(fraction - 0.5) < EDGE) {
    candidates.add(Math.floor(scaled));
    candidates.add(Math.floor(scaled) + 1);
    ties++;
  }
  return [...candidates];
}

const fixed = (whole, places) =>
  places === 0 ? String(whole) : (whole / 10 ** places).toFixed(places);

// Every text the stated rounding allows for these figures: [[value, places, wrap?], ...].
function texts(figures, format) {
  let choices = [[]];
  for (const [value, places, wrap] of figures) {
    const next = [];
    for (let whole of roundings(value, places)) {
      if (wrap && whole === wrap) whole = 0; // a hue of 360 is 0
      for (const choice of choices) next.push([...choice, fixed(whole, places)]);
    }
    choices = next;
  }
  return new Set(choices.map(format));
}

const hue = (h) => (h === null || Number.isNaN(h) ? 0 : h);

function expectedFormats(hex) {
  const colour = new Color("#" + hex);
  const [r, g, b] = colour.to("srgb").coords.map((c) => Math.round(c * 255));
  const grey = r === g && g === b;
  const [hh, hs, hl] = colour.to("hsl").coords;
  const [vh, vs, vv] = colour.to("hsv").coords;
  const [L, C, H] = colour.to("oklch").coords;
  const hex6 = [r, g, b].map((c) => c.toString(16).padStart(2, "0")).join("");
  return [
    new Set(["#" + hex6.toUpperCase()]),
    new Set(["#" + hex6]),
    new Set([`rgb(${r}, ${g}, ${b})`]),
    texts([[hue(hh), 0, 360], [hs, 0], [hl, 0]], ([h, s, l]) => `hsl(${h}, ${s}%, ${l}%)`),
    texts([[hue(vh), 0, 360], [vs, 0], [vv, 0]], ([h, s, v]) => `hsv(${h}, ${s}%, ${v}%)`),
    grey
      ? texts([[L * 100, 2]], ([l]) => `oklch(${l}% 0 none)`)
      : texts([[L * 100, 2], [C, 5], [hue(H), 2, 36000]], ([l, c, h]) => `oklch(${l}% ${c} ${h})`),
  ];
}

const VERDICT_WORDS = [
  [700, "AAA for all text"],
  [450, "AA for all text, AAA for large text"],
  [300, "AA for large text only"],
  [0, "fails for all text and non-text"],
];

// Each (ratio text, verdicts, sentence) the rule allows for the library's ratio.
function expectedContrast(hex, other, name) {
  const ratio = wcagContrast("#" + hex, "#" + other);
  const hundredths = new Set([Math.floor(ratio * 100)]);
  const nearest = Math.round(ratio * 100);
  if (Math.abs(ratio * 100 - nearest) < EDGE * 100) {
    hundredths.add(nearest).add(nearest - 1);
    ties++;
  }
  const allowed = new Set();
  for (const n of hundredths) {
    // The verdicts follow the exact ratio; at an edge the library cannot tell, the text and
    // the verdicts must still agree with each other, which the hundredths carry.
    const verdicts = [n >= 450, n >= 700, n >= 300, n >= 450, n >= 300]
      .map((v) => (v ? "1" : "0"))
      .join("");
    const text = (n / 100).toFixed(2);
    const words = VERDICT_WORDS.find(([floor]) => n >= floor)[1];
    allowed.add(`${text}\t${verdicts}\tagainst ${name}: ${text} to 1, ${words}`);
  }
  return allowed;
}

const mismatches = [];
let colours = 0;
const lines = createInterface({ input: process.stdin });
let previous = "C86432";
for await (const line of lines) {
  if (!line) continue;
  const fields = line.split("\t");
  const hex = fields[0];
  colours++;
  const formats = expectedFormats(hex);
  const names = ["HEX", "hex", "RGB", "HSL", "HSV", "OKLCH"];
  formats.forEach((allowed, i) => {
    if (!allowed.has(fields[1 + i]))
      mismatches.push(`#${hex} ${names[i]}: "${fields[1 + i]}", expected ${[...allowed].join(" or ")}`);
  });
  // fields[7] is the colour words: our own rule, with no library to hold it against.
  const against = [["FFFFFF", "white"], ["000000", "black"], [previous, "#" + previous]];
  against.forEach(([other, name], i) => {
    const at = 8 + 4 * i;
    if (fields[at] !== name) mismatches.push(`#${hex}: against "${fields[at]}", expected ${name}`);
    const got = fields.slice(at + 1, at + 4).join("\t");
    const allowed = expectedContrast(hex, other, name);
    if (!allowed.has(got))
      mismatches.push(`#${hex} against ${name}: "${got}", expected ${[...allowed].join(" or ")}`);
  });
  previous = hex;
}

console.log(`${colours} colours, 6 formats and 3 contrasts each; ${ties} values at a rounding edge the libraries cannot decide; ${mismatches.length} mismatches`);
for (const m of mismatches.slice(0, 30)) console.log(m);
process.exit(colours > 4096 && mismatches.length === 0 ? 0 : 1);
