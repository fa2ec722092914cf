// The native command that the web build is held to: AT2ANSI_COMMAND, or by
// default build/at2ansi of the work tree, run quietly on a file named as
// the page is to be titled: the command titles a web page with its input's
// name, and the module, without a title, titles it "screen".
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../../', import.meta.url));
export const command = process.env.AT2ANSI_COMMAND || `${root}build/at2ansi`;

try {
  accessSync(command, constants.X_OK);
} catch {
  throw new Error(`at2ansi: no native command at '${command}': build it, or name it in AT2ANSI_COMMAND`);
}

const folder = mkdtempSync(join(tmpdir(), 'at2ansi-native-'));
process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
export function Native(bytes, flags, name = 'screen') {
  const screen = join(folder, name);
  writeFileSync(screen, bytes);
  return execFileSync(command, ['-q', ...flags, screen], { maxBuffer: 1 << 30 });
}
