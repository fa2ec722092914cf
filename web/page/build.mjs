// Writes the page (the path given) from index.html here: its script,
// page.js with the module and the wasm, bundled into one classic script
// and put in place of its tag, so that the page is one file that runs
// opened from a disk as well as from a server.
import { readFileSync, writeFileSync } from 'node:fs';
import { buildSync } from 'esbuild';

const folder = new URL('./', import.meta.url);
const tag = '<script type="module" src="page.js"></script>';
const template = readFileSync(new URL('index.html', folder), 'utf8');
if (!template.includes(tag))
  throw new Error(`at2ansi: the page has no ${tag} to fill`);

const [script] = buildSync({
  entryPoints: [new URL('page.js', folder).pathname],
  bundle: true,
  write: false,
  charset: 'utf8',
  legalComments: 'none',
}).outputFiles;
if (/<\/script/i.test(script.text))
  throw new Error('at2ansi: the page\'s script would end its own tag');
writeFileSync(process.argv[2], template.replace(tag, () => `<script>\n${script.text}</script>`));
