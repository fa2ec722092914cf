// Types of at2ansi for JavaScript, written by hand beside at2ansi.js.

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
   * The title of the `html` page, "screen" when left out or blank, such as
   * the screen's file name; markup in it shows as text, control characters
   * and non-characters as U+FFFD. A title with a NUL throws a `RangeError`.
   */
  title?: string;
  /**
   * The screen as a PC showed it, this many columns wide, 1 to 1000 (the
   * command's `-w`). Without `html`, it is written row by row, each row with
   * its colours and a line break and no cursor movement. A width that is
   * not a whole number of 1 or more, or above 1000, throws an `Error`.
   */
  width?: number;
  /**
   * Of a laid-out screen (`html` or `width`), blinking cells shown on the
   * bright form of their background instead of blinking (the command's
   * `--ice`); it changes nothing else.
   */
  ice?: boolean;
}

/**
 * Converts a whole text into ANSI (ECMA-48) bytes, or the web page's under
 * `html`.
 * @throws {Error} on options that are not known or not booleans, on a width
 * that is not one of 1 to 1000 (above 1000, with the C library's message
 * `at2ansi: a flag or a width that this version does not know`), on an input
 * that is neither a `Uint8Array` nor a string of bytes, and with the C
 * library's message (such as `at2ansi: out of memory`) when it fails.
 */
export function convert(input: Input, options?: Options): Uint8Array;

/**
 * Converts a text that comes in pieces: the pieces' results, followed by
 * `finish()`'s, are the same bytes as `convert` gives for the whole text,
 * whatever the pieces' sizes. After `finish()` it is ready for a new text.
 * Call `free()` when done; a converter that is collected unfreed is freed
 * then. Any use after `free()` throws an `Error`.
 */
export class Converter {
  /** @throws {Error} on options that are not known or not booleans, and on a width not of 1 to 1000. */
  constructor(options?: Options);
  /** Converts the next piece; what may begin a code is held back for the next. */
  push(piece: Input): Uint8Array;
  /** Ends the text, handing on what was held back, and any end the options add. */
  finish(): Uint8Array;
  /** Frees the converter's memory in the module; freeing twice does nothing. */
  free(): void;
}

/** The library's version, such as "1.3.0". */
export const version: string;
