// Headless chromium as the browser tests start it: found on PATH, or named
// in CHROMIUM, with a new empty profile and none of the background traffic
// that a closed network refuses.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export function FindChromium() {
  if (process.env.CHROMIUM)
    return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, 'chromium'), constants.X_OK);
      return join(folder, 'chromium');
    } catch {
    }
  }
  throw new Error('at2ansi: no chromium on PATH; CHROMIUM may name it');
}

// What puppeteer's launch takes, with the profile in `profile`. Chromium
// refuses to start as root with its own sandbox, so root goes without.
export function ChromiumLaunch(profile) {
  return {
    executablePath: FindChromium(),
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  };
}
