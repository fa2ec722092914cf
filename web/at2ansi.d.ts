// Types of at2ansi for JavaScript, written by hand beside at2ansi.js.
// (Typed arrays take the type of their buffer from TypeScript 5.7 on.)

/**
 * A screen's text: a `Uint8Array` of its bytes, or a string whose characters
 * 0 to 255 each stand for one byte (latin1), as screens are code page 437
 * bytes rather than Unicode text. A character above 255 is refused with an
 * `Error`; to convert Unicode text, encode it to the bytes it stands for first.
 */
export type Input = Uint8Array | string;

/** The command's choices of output; each is off when left out. */
export interface Options {
  /**
   * For UTF-8 software (the command's `-u`): bytes above 127 become the UTF-8
   * form of their code page 437 character, a clear also puts the cursor home,
   * and a text that set a colour ends with a reset.
   */
  utf8?: boolean;
  /**
   * The PC's own colours (the command's `--vga`): each code names both colours
   * in 24-bit colour from the VGA palette, the text starts in light grey on
   * black and ends with a reset.
   */
  vga?: boolean;
  /**
   * The screen as a PC showed it, as a complete, self-contained web page in
   * UTF-8 (the command's `--html`): real text in the VGA colours, 25 rows in
   * view, 80 columns unless `width` says otherwise, titled as `title` says.
   */
  html?: boolean;
  /**
   * The same screen as an SVG image instead of a page (the command's
   * `--svg`), for places that show images but not pages: each cell 8 by 16
   * units, real text in the VGA colours on the cells' grid, titled as `title`
   * says. Not with `html`: both throw an `Error`. The image's start tag holds
   * its height, so a `Converter` gives nothing of it until `finish`, which
   * gives it whole.
   */
  svg?: boolean;
  /**
   * The title of the `html` page or the `svg` image, "screen" when left out or blank, such as
   * the screen's file name; markup in it shows as text, control characters
   * and non-characters as U+FFFD. With `sauce`, the record's title instead.
   * A title (or author, group or date) with a NUL throws a `RangeError`.
   */
  title?: string;
  /**
   * The screen as a PC showed it, this many columns wide, 1 to 1000 (the
   * command's `-w`). Without `html` or `svg`, it is written row by row, each row with
   * its colours and a line break and no cursor movement; with `vga`, every
   * row full width in its own colours, blank rows too. Any other width
   * throws an `Error`.
   */
  width?: number;
  /**
   * Of a laid-out screen (`html`, `svg` or `width`), blinking cells shown on
   * the bright form of their background instead of blinking (the command's
   * `--ice`); it changes nothing else.
   */
  ice?: boolean;
  /**
   * Each text ended with a Ctrl-Z and a SAUCE record (the command's
   * `--sauce`): the input's own with its comments (for `convert`, the one
   * at the end of its input; for a `Converter`, one given to
   * `setInputSauce`), or a new one dated `date` or today (UTC), made true of
   * the text written: an ANSi character file, the size of the converted
   * text, the width (`width`'s, the input record's, or 80), the rows the
   * text fills at that width, the iCE flag (the record's, or `ice`), and the
   * font `IBM VGA` where it names none. Not with `utf8`, `vga`, `html` or
   * `svg`, whose output is no DOS file (but with `reverse`, whose at-sign
   * text is one whatever its input): those throw an `Error`.
   */
  sauce?: boolean;
  /**
   * With `sauce`, the record's author and group, in place of the input
   * record's. Each is stored in code page 437: one longer than its field
   * (20 characters; 35 for `title`) or with a character that code page 437
   * lacks throws an `Error`.
   */
  author?: string;
  group?: string;
  /** With `sauce`, the day of a new record, "CCYYMMDD"; anything else throws an `Error`. */
  date?: string;
  /**
   * With `html` or `width`, the screen as the input's own SAUCE record
   * describes it, as the command's `--html` and `-w` lay it out (for
   * `convert`, the record at the end of its input; for a `Converter`, one
   * given to `setInputSauce` before the first piece): for a character
   * screen, its width where `width` gives none, its iCE flag as `ice`, and
   * a page's font; the page titled `title`, or else with the record's title,
   * or where that is blank with `untitled`, and the record's author and
   * group in the page's `<meta name="author">`.
   */
  sauceScreen?: boolean;
  /** With `sauceScreen`, the page's title where the one found is blank, such as the screen's file name. */
  untitled?: string;
  /**
   * The other way (the command's `--reverse`): the input is ANSI text as
   * today's editors save it, its at-signs characters, played on the PC's
   * screen (`width` columns, 80 when left out) and written back as at-sign
   * text that shows the same screen when converted with no option. With
   * `sauce`, the record says it is an ASCII file.
   */
  reverse?: boolean;
}

/**
 * A SAUCE record as the command's `--info` prints it: every field, its text
 * as Unicode, the flags decoded, the comments as an array.
 */
export interface SauceRecord {
  version: string;
  title: string;
  author: string;
  group: string;
  /** CCYYMMDD */
  date: string;
  file_size: number;
  data_type: number;
  file_type: number;
  tinfo1: number;
  tinfo2: number;
  tinfo3: number;
  tinfo4: number;
  /** As the record says, whether or not its comment block was found. */
  comment_count: number;
  flags: number;
  ice_colours: boolean;
  letter_spacing: 'none' | '8 pixels' | '9 pixels' | 'invalid';
  aspect_ratio: 'none' | 'legacy' | 'square' | 'invalid';
  font: string;
  comments: string[];
}

/**
 * The SAUCE record at the end of a file's bytes (the whole file, or at least
 * its last 16,453 bytes), or `null` where it has none (where `--info`
 * prints `{}`).
 */
export function readSauce(input: Input): SauceRecord | null;

/**
 * Converted bytes: a `Uint8Array` over an `ArrayBuffer` of its own, which a
 * `Blob`, a `Response` or `crypto.subtle` take as it is.
 */
export type Output = Uint8Array<ArrayBuffer>;

/**
 * Converts a whole text into ANSI (ECMA-48) bytes, or the web page's under
 * `html`, or the image's under `svg`. The module is made on the first call.
 * @throws {Error} with the C library's message (`at2ansi_error_message`) on
 * an option that is not known and on a width that is not one of 1 to 1000,
 * and when the library fails (such as `at2ansi: out of memory`); on options
 * that are not booleans and on an input that is neither a `Uint8Array` nor a
 * string of bytes.
 */
export function convert(input: Input, options?: Options): Output;

/**
 * Converts a text that comes in pieces: the pieces' results, followed by
 * `finish()`'s, are the same bytes as `convert` gives for the whole text,
 * whatever the pieces' sizes. After `finish()` it is ready for a new text.
 * Call `free()` when done; a converter that is collected unfreed is freed
 * then. Any use after `free()` throws an `Error`.
 */
export class Converter {
  /** @throws {Error} as `convert` does on its options. */
  constructor(options?: Options);
  /** Converts the next piece; what may begin a code is held back for the next. */
  push(piece: Input): Output;
  /** Ends the text, handing on what was held back, and any end the options add. */
  finish(): Output;
  /**
   * With `sauce`, the input's record, found at the end of `fileEnd` (the
   * input's last bytes), from which the one written after this text is
   * made; it may come at any time before `finish()`, as a pipe's comes only
   * at its end. With `sauceScreen`, it also shapes the screen, before the
   * first piece (later it throws an `Error`). Returns whether a record was
   * found.
   */
  setInputSauce(fileEnd: Input): boolean;
  /** Frees the converter's memory in the module; freeing twice does nothing. */
  free(): void;
}

/** The library's version, such as "2.1.0". */
export const version: string;
