// The page's script: converts the screen chosen or dropped on the page,
// shows it as its web page shows it, and offers what the options ask for
// to save. build.mjs puts it in the page, with the module.
import { convert } from '../at2ansi.js';

const status = document.getElementById('status');
const screen = document.getElementById('screen');
const save = document.getElementById('save');
const width = document.getElementById('width');
const boxes = [...document.querySelectorAll('[data-option]')];
let screenFile = null;

function Options() {
  const options = Object.fromEntries(boxes.map(box => [box.dataset.option, box.checked]));
  if (width.value !== '')
    options.width = width.valueAsNumber;
  return options;
}

async function Show() {
  if (!screenFile)
    return;
  // A page is titled with the screen's file name, as the command titles it.
  const options = { ...Options(), title: screenFile.name };
  const bytes = new Uint8Array(await screenFile.arrayBuffer());
  const converted = convert(bytes, options);
  // The screen is shown laid out as its page lays it out, whatever is saved;
  // of the options, only the width and iCE change how it looks.
  const shown = options.html ? converted : convert(bytes, { html: true, width: options.width, ice: options.ice, title: options.title });
  screen.srcdoc = new TextDecoder().decode(shown);
  const extension = options.html ? '.html' : '.ans';
  URL.revokeObjectURL(save.href);
  save.href = URL.createObjectURL(new Blob([converted], { type: options.html ? 'text/html' : 'application/octet-stream' }));
  save.download = screenFile.name.replace(/\.[^.]*$/, '') + extension;
  save.textContent = `Save ${extension}`;
  save.hidden = false;
  status.textContent = `${screenFile.name}: ${bytes.length} bytes, ${converted.length} converted.`;
}

function Open(file) {
  screenFile = file;
  Show().catch(error => {
    save.hidden = true;
    status.textContent = error.message;
  });
}

const drop = document.getElementById('drop');
document.getElementById('file').addEventListener('change', event => Open(event.target.files[0]));
for (const control of [...boxes, width])
  control.addEventListener('change', () => Open(screenFile));
document.addEventListener('dragover', event => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', () => drop.classList.remove('over'));
document.addEventListener('drop', event => {
  event.preventDefault();
  drop.classList.remove('over');
  if (event.dataTransfer.files.length)
    Open(event.dataTransfer.files[0]);
});
