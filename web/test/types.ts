// Compiled, not run (npm run test:types, with the DOM's types): the
// hand-written types must take what the module takes, refuse what it
// refuses, and give results that browsers' interfaces take as they are.
import { convert, Converter, readSauce, version, type Options, type Output, type SauceRecord } from '../at2ansi.js';

const options: Options = { utf8: true, vga: false };
const page: Uint8Array = convert('@1F@Welcome', { html: true, ice: true, width: 132, title: 'welcome.txt' });
const image: Uint8Array = convert('@1F@Welcome', { svg: true, ice: true, width: 1, title: 'welcome.txt' });
const whole: Uint8Array = convert('@1F@Welcome', options);
const fromBytes: Uint8Array = convert(new Uint8Array([64]));
const fromShared: Output = convert(new Uint8Array(new SharedArrayBuffer(1)));
const converter = new Converter({ vga: true });
const pieces: Uint8Array[] = [converter.push('@1'), converter.push(new Uint8Array([70, 64])), converter.finish()];
converter.free();
const named: string = version;
const recorded: Uint8Array = convert('x', { sauce: true, title: 'T', author: 'A', group: 'G', date: '20261225' });
const found: SauceRecord | null = readSauce(recorded);
const width: number | undefined = found?.tinfo1;
const comments: string[] | undefined = found?.comments;
const given: boolean = new Converter({ sauce: true }).setInputSauce(recorded);
const shaped: Uint8Array = convert(recorded, { html: true, sauceScreen: true, untitled: 'art.ans' });

const file = new Blob([convert('@1F@hi')], { type: 'application/octet-stream' });
const pieceFile = new Blob([converter.push('@1F@'), converter.finish()]);
const response = new Response(convert('@1F@hi', { html: true }));
const digest: Promise<ArrayBuffer> = crypto.subtle.digest('SHA-256', convert('@1F@hi'));
const buffer: ArrayBuffer = convert('x').buffer;

// @ts-expect-error an option that does not exist
convert('x', { colour: true });
// @ts-expect-error a width is a number of columns
convert('x', { width: '80' });
// @ts-expect-error a title is a string
convert('x', { html: true, title: 1 });
// @ts-expect-error iCE is a boolean
new Converter({ ice: 'on' });
// @ts-expect-error options are booleans
new Converter({ utf8: 1 });
// @ts-expect-error the input is bytes or a string
convert([64]);
// @ts-expect-error an author is a string
convert('x', { sauce: true, author: 7 });
// @ts-expect-error a record may be missing
const surely: SauceRecord = readSauce('x');
// @ts-expect-error a converted text is bytes, not a string
const text: string = convert('x');

export { page, image, whole, fromBytes, fromShared, pieces, named, file, pieceFile, response, digest, buffer, text };
export { recorded, width, comments, given, surely };
