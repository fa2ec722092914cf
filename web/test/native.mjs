// The native command that the web build is held to: AT2ANSI_COMMAND, or by
// default build/at2ansi of the work tree, run quietly on the standard streams.
import { execFileSync } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../../', import.meta.url));
const command = process.env.AT2ANSI_COMMAND || `${root}build/at2ansi`;

try {
  accessSync(command, constants.X_OK);
} catch {
  throw new Error(`at2ansi: no native command at '${command}': build it, or name it in AT2ANSI_COMMAND`);
}

export function Native(bytes, flags) {
  return execFileSync(command, ['-q', ...flags], { input: bytes, maxBuffer: 1 << 30 });
}
