// Short media made at test time, so that no binary sits in the repository.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

// Two seconds of a colour-bar test picture as WebM (VP8), 320 × 180.
export async function makeClip(folder) {
  const file = path.join(folder, 'clip.webm');
  await promisify(execFile)('gst-launch-1.0', [
    '-q', 'videotestsrc', 'num-buffers=48', 'pattern=smpte', '!',
    'video/x-raw,width=320,height=180,framerate=24/1', '!', 'vp8enc', '!', 'webmmux', '!',
    'filesink', `location=${file}`,
  ]);
  return readFile(file);
}
