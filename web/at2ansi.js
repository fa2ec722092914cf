// at2ansi for JavaScript: the library's C interface, built to WebAssembly,
// behind convert() for a whole text and Converter for a text that comes in
// pieces. Loading it needs no network: the wasm is inside at2ansi-wasm.js.
import LoadAt2ansi from './at2ansi-wasm.js';

const wasm = await LoadAt2ansi();

// The C interface's flag for each option that is true or false; `width` is
// at2ansi_open's own argument, and `title` at2ansi_set_title's.
const OptionFlags = {
  utf8: 1, // AT2ANSI_UTF8
  vga: 2, // AT2ANSI_VGA
  html: 4, // AT2ANSI_HTML
  ice: 8, // AT2ANSI_ICE
};

const NoMemory = 1; // AT2ANSI_NO_MEMORY

// Text goes through the module in stretches of at most this many bytes, so
// that a large text takes no more of the module's memory than a small one.
// A laid-out screen may turn one byte into rows, and its stretches are
// shortened until the room for their output fits in RoomBudget bytes; not
// further, as every call also costs a fixed share (80 columns get 16 KiB).
const StretchSize = 1 << 16;
const RoomBudget = 16 << 20;

export const version = wasm.UTF8ToString(wasm._at2ansi_version());

function Fail(message) {
  throw new Error(`at2ansi: ${message}`);
}

function Check(error) {
  if (error !== 0)
    Fail(wasm.UTF8ToString(wasm._at2ansi_error_message(error)));
}

// Whether a width is one the C interface may take is its to say; here it
// must only be a count of columns, which at2ansi_open's unsigned can hold.
function WidthOf(value) {
  if (value === undefined)
    return 0;
  if (!Number.isInteger(value) || value < 1)
    Fail("the option 'width' must be a whole number of columns, 1 or more");
  return Math.min(value, 0xffffffff);
}

function ChoicesOf(options = {}) {
  if (options === null || typeof options !== 'object')
    Fail('the options must be an object');
  let flags = 0;
  let width = 0;
  let title;
  for (const [name, value] of Object.entries(options)) {
    if (name === 'width') {
      width = WidthOf(value);
      continue;
    }
    if (name === 'title') {
      if (value !== undefined && typeof value !== 'string')
        Fail("the option 'title' must be a string");
      if (value?.includes('\0'))
        throw new RangeError("at2ansi: the option 'title' must not hold a NUL, which ends a title in C");
      title = value;
      continue;
    }
    if (!Object.hasOwn(OptionFlags, name))
      Fail(`unknown option '${name}'`);
    if (value !== undefined && typeof value !== 'boolean')
      Fail(`the option '${name}' must be true or false`);
    if (value)
      flags |= OptionFlags[name];
  }
  return { flags, width, title };
}

// A string stands for bytes one character each, as a latin1 decoding of a
// code page 437 screen gives them.
function BytesOf(input) {
  if (input instanceof Uint8Array)
    return input;
  if (typeof input !== 'string')
    Fail('the input must be a Uint8Array or a string');
  const bytes = new Uint8Array(input.length);
  for (let index = 0; index < input.length; ++index) {
    const code = input.charCodeAt(index);
    if (code > 255)
      Fail(`the character at ${index} (U+${code.toString(16).toUpperCase().padStart(4, '0')}) is not a byte`);
    bytes[index] = code;
  }
  return bytes;
}

// One area of the module's memory serves every call, grown as needed; calls
// never overlap, as JavaScript runs one at a time.
let scratch = 0;
let scratchSize = 0;

function Scratch(size) {
  if (size > scratchSize) {
    wasm._free(scratch);
    scratch = wasm._malloc(size);
    scratchSize = scratch ? size : 0;
    if (!scratch)
      Check(NoMemory);
  }
  return scratch;
}

// Runs `work(input, output, room, written)` on the module with `bytes`
// copied in, and returns what it wrote.
function RunOnModule(bytes, room, work) {
  const written = Scratch(4 + bytes.length + room);
  const input = written + 4;
  const output = input + bytes.length;
  wasm.HEAPU8.set(bytes, input);
  Check(work(input, output, room, written));
  return wasm.HEAPU8.slice(output, output + wasm.HEAPU32[written >> 2]);
}

function Concatenate(pieces) {
  if (pieces.length === 1)
    return pieces[0];
  const whole = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let offset = 0;
  for (const piece of pieces) {
    whole.set(piece, offset);
    offset += piece.length;
  }
  return whole;
}

function Room(converter, size) {
  return wasm._at2ansi_bound(converter, size) >>> 0;
}

// How many bytes of a text the converter takes at a time.
function StretchOf(converter) {
  let size = StretchSize;
  while (size > 1 && Room(converter, size) > RoomBudget)
    size >>= 1;
  return size;
}

// Adds the converted pieces of `bytes` to `pieces`.
function ConvertPiece({ pointer: converter, stretchSize }, bytes, pieces) {
  for (let start = 0; start < bytes.length; start += stretchSize) {
    const stretch = bytes.subarray(start, start + stretchSize);
    const room = Room(converter, stretch.length);
    pieces.push(RunOnModule(stretch, room, (input, output, room, written) =>
      wasm._at2ansi_convert_into(converter, input, stretch.length, output, room, written)));
  }
  return pieces;
}

function Finish({ pointer: converter }, pieces) {
  const room = Room(converter, 0);
  pieces.push(RunOnModule(new Uint8Array(0), room, (input, output, room, written) =>
    wasm._at2ansi_finish_into(converter, output, room, written)));
  return pieces;
}

// Hands the title to the module as UTF-8 with a NUL at its end.
function TitlePages(converter, title) {
  const text = new TextEncoder().encode(title);
  const copy = Scratch(text.length + 1);
  wasm.HEAPU8.set(text, copy);
  wasm.HEAPU8[copy + text.length] = 0;
  const error = wasm._at2ansi_set_title(converter, copy);
  if (error !== 0) {
    wasm._at2ansi_free(converter);
    Check(error);
  }
}

// The converter in the module, with the size of the stretches it takes.
function NewConverter(options) {
  const { flags, width, title } = ChoicesOf(options);
  const made = Scratch(4);
  Check(wasm._at2ansi_open(flags, width, made));
  const converter = wasm.HEAPU32[made >> 2];
  if (title !== undefined)
    TitlePages(converter, title);
  return { pointer: converter, stretchSize: StretchOf(converter) };
}

// Converters that were dropped without free() are freed once collected.
const Unfreed = new FinalizationRegistry(({ pointer }) => wasm._at2ansi_free(pointer));

export class Converter {
  #converter;

  constructor(options) {
    this.#converter = NewConverter(options);
    Unfreed.register(this, this.#converter, this);
  }

  push(piece) {
    return Concatenate(ConvertPiece(this.#Live(), BytesOf(piece), []));
  }

  finish() {
    return Finish(this.#Live(), [])[0];
  }

  free() {
    if (!this.#converter)
      return;
    Unfreed.unregister(this);
    wasm._at2ansi_free(this.#converter.pointer);
    this.#converter = null;
  }

  #Live() {
    if (!this.#converter)
      Fail('the converter has been freed');
    return this.#converter;
  }
}

export function convert(input, options) {
  const bytes = BytesOf(input);
  const converter = NewConverter(options);
  try {
    return Concatenate(Finish(converter, ConvertPiece(converter, bytes, [])));
  } finally {
    wasm._at2ansi_free(converter.pointer);
  }
}
