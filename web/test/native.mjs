// The native command that the web build is held to: AT2ANSI_COMMAND, or by
// default build/at2ansi of the work tree, run quietly on a file named
// "screen": the command titles a web page with its input's name, and the C
// interface, which takes no title, titles every page "screen".
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../../', import.meta.url));
const command = process.env.AT2ANSI_COMMAND || `${root}build/at2ansi`;

try {
  accessSync(command, constants.X_OK);
} catch {
  throw new Error(`at2ansi: no native command at '${command}': build it, or name it in AT2ANSI_COMMAND`);
}

const folder = mkdtempSync(join(tmpdir(), 'at2ansi-native-'));
process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
const screen = join(folder, 'screen');

export function Native(bytes, flags) {
  writeFileSync(screen, bytes);
  return execFileSync(command, ['-q', ...flags, screen], { maxBuffer: 1 << 30 });
}
