// Writes the site's service worker (service-worker.js) from
// service-worker.template.js: the list of every file in the site folder
// (the worker itself left out) and the site's version, a hash of all their
// names and contents, so that any change of any file makes a new version.
// Usage: node make-offline.mjs SITE_DIR
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const WORKER = 'service-worker.js';
const site = process.argv[2];
if (!site) {
  console.error('usage: node make-offline.mjs SITE_DIR');
  process.exit(2);
}

function filesUnder(dir) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...filesUnder(path));
    else if (entry.isFile()) found.push(relative(site, path).split(sep).join('/'));
  }
  return found;
}

const files = filesUnder(site).filter((file) => file !== WORKER && !file.startsWith('.')).sort();
const hash = createHash('sha256');
for (const file of files) {
  hash.update(`${file}\0`);
  hash.update(readFileSync(join(site, file)));
}
const version = hash.digest('hex').slice(0, 16);
const template = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'service-worker.template.js'), 'utf8');
const worker = template.replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files, null, 2));
const target = join(site, WORKER);
if (!existsSync(target) || readFileSync(target, 'utf8') !== worker) writeFileSync(target, worker);
console.log(`The service worker keeps ${files.length} files, version ${version}`);
