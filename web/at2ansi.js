// at2ansi for JavaScript: the library's C interface, built to WebAssembly,
// behind convert() for a whole text and Converter for a text that comes in
// pieces. Loading it needs no network: the wasm is inside at2ansi-wasm.js.
// The module is made on first use, at once and not awaited, so that the
// package loads as any script does: by import, require or a bundler.
import { wasm as wasmBase64 } from './at2ansi-wasm.js';

export { version } from './at2ansi-wasm.js';

let instance = null;

// The library's functions, as at2ansi-wasm.js exports them (build.sh names
// them), with `memory`; the module is made on the first call.
function Wasm() {
  instance ??= Instantiate();
  return instance;
}

function Instantiate() {
  const text = atob(wasmBase64);
  const bytes = new Uint8Array(text.length);
  for (let index = 0; index < text.length; ++index)
    bytes[index] = text.charCodeAt(index);
  let memory = null;
  const { exports } = new WebAssembly.Instance(new WebAssembly.Module(bytes), {
    wasi_snapshot_preview1: {
      // Only an allocation that fails in C++ stops the module.
      proc_exit: () => Check(NoMemory),
      // The day of a new SAUCE record is today's: the clock in nanoseconds.
      clock_time_get: (clock, precision, time) => {
        new DataView(memory.buffer).setBigUint64(time, BigInt(Date.now()) * 1000000n, true);
        return 0;
      },
      // The module has no environment: the `date` option names a record's day.
      environ_sizes_get: (count, size) => {
        const view = new DataView(memory.buffer);
        view.setUint32(count, 0, true);
        view.setUint32(size, 0, true);
        return 0;
      },
      environ_get: () => 0,
    },
    // The views of the memory are made anew for every call.
    env: { emscripten_notify_memory_growth: () => {} },
  });
  memory = exports.memory;
  exports._initialize();
  return exports;
}

function Heap() {
  return new Uint8Array(Wasm().memory.buffer);
}

function ReadUnsigned(pointer) {
  return new DataView(Wasm().memory.buffer).getUint32(pointer, true);
}

function TextAt(pointer) {
  const heap = Heap();
  return new TextDecoder().decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
}

// The C interface's flag for each option that is true or false; `width` is
// at2ansi_open's own argument, and each text option has a setter of its own.
const OptionFlags = {
  utf8: 1, // AT2ANSI_UTF8
  vga: 2, // AT2ANSI_VGA
  html: 4, // AT2ANSI_HTML
  ice: 8, // AT2ANSI_ICE
  sauce: 16, // AT2ANSI_SAUCE
  reverse: 32, // AT2ANSI_REVERSE
  svg: 64, // AT2ANSI_SVG
};

const TextOptions = {
  title: 'at2ansi_set_title',
  author: 'at2ansi_set_author',
  group: 'at2ansi_set_group',
  date: 'at2ansi_set_date',
};

const NoMemory = 1; // AT2ANSI_NO_MEMORY

// Text goes through the module in stretches of at most this many bytes, so
// that a large text takes no more of the module's memory than a small one.
// A laid-out screen may turn one byte into rows, and its stretches are
// shortened until the room for their output fits in RoomBudget bytes; not
// further, as every call also costs a fixed share (80 columns get 16 KiB).
const StretchSize = 1 << 16;
const RoomBudget = 16 << 20;

function Fail(message) {
  throw new Error(`at2ansi: ${message}`);
}

function Check(error) {
  if (error !== 0)
    Fail(TextAt(Wasm().at2ansi_error_message(error)));
}

// Which widths and options there are is the C interface's to say, and to
// say in its own words: what it cannot take goes to at2ansi_open as a width
// or a flag that it refuses. No screen is as wide as an unsigned's largest,
// nor does this version know the flag of the highest bit.
const RefusedWidth = 0xffffffff;
const RefusedFlag = 0x80000000;

function WidthOf(value) {
  if (value === undefined)
    return 0;
  return Number.isInteger(value) && value >= 1 ? Math.min(value, RefusedWidth) : RefusedWidth;
}

function ChoicesOf(options = {}) {
  if (options === null || typeof options !== 'object')
    Fail('the options must be an object');
  let flags = 0;
  let width = 0;
  let shaped = false;
  let untitled;
  const texts = [];
  for (const [name, value] of Object.entries(options)) {
    if (name === 'width') {
      width = WidthOf(value);
      continue;
    }
    if (name === 'sauceScreen') {
      if (value !== undefined && typeof value !== 'boolean')
        Fail(`the option '${name}' must be true or false`);
      shaped = value === true;
      continue;
    }
    if (Object.hasOwn(TextOptions, name) || name === 'untitled') {
      if (value !== undefined && typeof value !== 'string')
        Fail(`the option '${name}' must be a string`);
      if (value?.includes('\0'))
        throw new RangeError(`at2ansi: the option '${name}' must not hold a NUL, which ends a text in C`);
      if (name === 'untitled')
        untitled = value;
      else if (value !== undefined)
        texts.push([TextOptions[name], value]);
      continue;
    }
    if (!Object.hasOwn(OptionFlags, name)) {
      flags |= RefusedFlag;
      continue;
    }
    if (value !== undefined && typeof value !== 'boolean')
      Fail(`the option '${name}' must be true or false`);
    if (value)
      flags |= OptionFlags[name];
  }
  return { flags, width, texts, shaped, untitled };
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
    Wasm().free(scratch);
    scratch = Wasm().malloc(size);
    scratchSize = scratch ? size : 0;
    if (!scratch)
      Check(NoMemory);
  }
  return scratch;
}

// Runs `work(input, output, room, written)` on the module with `bytes`
// copied in, and returns what it wrote, in an ArrayBuffer of its own.
function RunOnModule(bytes, room, work) {
  const written = Scratch(4 + bytes.length + room);
  const input = written + 4;
  const output = input + bytes.length;
  Heap().set(bytes, input);
  Check(work(input, output, room, written));
  return Heap().slice(output, output + ReadUnsigned(written));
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
  return Wasm().at2ansi_bound(converter, size) >>> 0;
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
      Wasm().at2ansi_convert_into(converter, input, stretch.length, output, room, written)));
  }
  return pieces;
}

function Finish({ pointer: converter }, pieces) {
  const room = Room(converter, 0);
  pieces.push(RunOnModule(new Uint8Array(0), room, (input, output, room, written) =>
    Wasm().at2ansi_finish_into(converter, output, room, written)));
  return pieces;
}

// Copies a text into the module as UTF-8 with a NUL at its end.
function CText(value) {
  const text = new TextEncoder().encode(value);
  const copy = Scratch(text.length + 1);
  const heap = Heap();
  heap.set(text, copy);
  heap[copy + text.length] = 0;
  return copy;
}

// Hands a text option to its setter.
function GiveText(converter, setter, value) {
  const error = Wasm()[setter](converter, CText(value));
  if (error !== 0) {
    Wasm().at2ansi_free(converter);
    Check(error);
  }
}

// The converter in the module, with the size of the stretches it takes.
function NewConverter(options) {
  const { flags, width, texts, shaped, untitled } = ChoicesOf(options);
  const made = Scratch(4);
  Check(Wasm().at2ansi_open(flags, width, made));
  const converter = ReadUnsigned(made);
  for (const [setter, value] of texts)
    GiveText(converter, setter, value);
  return { pointer: converter, stretchSize: StretchOf(converter), shaped, untitled };
}

// Converters that were dropped without free() are freed once collected.
const Unfreed = new FinalizationRegistry(({ pointer }) => Wasm().at2ansi_free(pointer));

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

  setInputSauce(fileEnd) {
    const converter = this.#Live();
    const bytes = BytesOf(fileEnd);
    if (converter.shaped)
      ShapeScreen(converter, bytes);
    return GiveInputRecord(converter, bytes);
  }

  free() {
    if (!this.#converter)
      return;
    Unfreed.unregister(this);
    Wasm().at2ansi_free(this.#converter.pointer);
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
    if (converter.shaped)
      ShapeScreen(converter, bytes);
    if (options?.sauce)
      GiveInputRecord(converter, bytes);
    return Concatenate(Finish(converter, ConvertPiece(converter, bytes, [])));
  } finally {
    Wasm().at2ansi_free(converter.pointer);
  }
}

// SAUCE, the record at the end of an art file. The module's at2ansi_sauce
// is made once: its size in wasm32, with room for 255 comment lines, is
// the struct_size that at2ansi_sauce_init sets, which tells a layout that
// grew.
const MostSauceBytes = 128 + 5 + 64 * 255; // AT2ANSI_SAUCE_MOST_BYTES
const SauceStructSize = 16712;
let record = 0;

function Record() {
  if (!record) {
    record = Wasm().malloc(SauceStructSize);
    if (!record)
      Check(NoMemory);
    Wasm().at2ansi_sauce_init(record);
    if (ReadUnsigned(record) !== SauceStructSize)
      Fail("the module's SAUCE record is not the size that this script knows");
  }
  return record;
}

// Reads the record at the end of `bytes` into the module's; false where
// there is none.
function ReadRecord(bytes) {
  const end = bytes.subarray(Math.max(0, bytes.length - MostSauceBytes));
  const copy = Scratch(end.length);
  Heap().set(end, copy);
  const into = Record();
  return Wasm().at2ansi_sauce_read(copy, end.length, into) === 0;
}

// Gives the record at the end of `bytes`, if any, to a converter that
// writes one after its text; returns whether there was one.
function GiveInputRecord({ pointer: converter }, bytes) {
  const found = ReadRecord(bytes);
  if (found)
    Check(Wasm().at2ansi_set_sauce(converter, Record()));
  return found;
}

// Lays the converter's screen out as the record at the end of `bytes`
// describes it; where there is none, as an empty record does, which shapes
// nothing but the title a page takes from `untitled`.
function ShapeScreen(converter, bytes) {
  if (!ReadRecord(bytes))
    Wasm().at2ansi_sauce_init(Record());
  const untitled = converter.untitled === undefined ? 0 : CText(converter.untitled);
  Check(Wasm().at2ansi_shape_screen(converter.pointer, Record(), untitled));
  converter.stretchSize = StretchOf(converter.pointer);
}

export function readSauce(input) {
  if (!ReadRecord(BytesOf(input)))
    return null;
  const size = Wasm().at2ansi_sauce_json_size(Record()) >>> 0;
  const json = RunOnModule(new Uint8Array(0), size, (input, output, room, written) =>
    Wasm().at2ansi_sauce_json(Record(), output, room, written));
  return JSON.parse(new TextDecoder().decode(json));
}
