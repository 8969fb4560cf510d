// Headless Chromium driven through the DevTools protocol over a pipe
// (--remote-debugging-pipe: JSON messages ending in a NUL byte on the
// browser's descriptors 3 and 4), so the tests need nothing but node and
// Debian's chromium. A fresh profile for every browser; nothing downloaded.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const ChromiumPath = process.env.VORMLIN_CHROMIUM || '/usr/bin/chromium';

export class Browser {
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), 'vormlin-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'];
    if (process.geteuid && process.geteuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(ChromiumPath, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    child.stderr.on('data', (chunk) => { this.stderr = (this.stderr + chunk).slice(-20000); });
    // A message may come in many chunks: they are joined once its end is there.
    let parts = [];
    child.stdio[4].on('data', (chunk) => {
      let end;
      while ((end = chunk.indexOf(0)) >= 0) {
        parts.push(chunk.subarray(0, end));
        const message = JSON.parse(Buffer.concat(parts).toString('utf8'));
        parts = [];
        chunk = chunk.subarray(end + 1);
        this.receive(message);
      }
      if (chunk.length) parts.push(chunk);
    });
    this.exited = new Promise((done) => child.on('exit', done));
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting) return;
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Resolves with the first event of that name (and session) that `accept` takes.
  waitFor(method, sessionId, accept = () => true, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error(`no ${method} within ${timeoutMs} ms`));
      }, timeoutMs);
      const listener = (message) => {
        if (message.method !== method || (sessionId && message.sessionId !== sessionId)) return;
        if (!accept(message.params)) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        resolve(message.params);
      };
      this.listeners.add(listener);
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Performance.enable');
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((done) => setTimeout(done, 3000))]);
    } catch {
      // gone already
    }
    await Promise.race([this.exited, new Promise((done) => setTimeout(done, 5000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// The DevTools key events of the keys the game's script names.
const KeyEvents = {
  ENTER: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
  ESC: { key: 'Escape', code: 'Escape', keyCode: 27 },
  BACKSPACE: { key: 'Backspace', code: 'Backspace', keyCode: 8 },
  TAB: { key: 'Tab', code: 'Tab', keyCode: 9 },
  SPACE: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
  UP: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
  DOWN: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
  LEFT: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
  RIGHT: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
};

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.log = [];
    browser.listeners.add((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        this.log.push(message.params.args.map((arg) => arg.value ?? arg.description).join(' '));
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.log.push(`exception: ${message.params.exceptionDetails.exception?.description}`);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    const loaded = this.browser.waitFor('Page.loadEventFired', this.sessionId);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.browser.waitFor('Page.loadEventFired', this.sessionId);
    await this.send('Page.reload');
    await loaded;
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true, userGesture: false });
    if (exceptionDetails) {
      throw new Error(`${expression.slice(0, 80)}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    }
    return result.value;
  }

  async until(expression, timeoutMs = 30000, stepMs = 50) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`not true within ${timeoutMs} ms: ${expression}`);
      await new Promise((done) => setTimeout(done, stepMs));
    }
  }

  // Presses and lets go of a key as a player would, by its name in the
  // game's key scripts (a character, or ENTER, ESC, SPACE, UP, ...).
  async press(name) {
    let event = KeyEvents[name];
    if (!event) {
      if ([...name].length !== 1) throw new Error(`no key event for ${name}`);
      const upper = name.toUpperCase();
      const letter = upper >= 'A' && upper <= 'Z';
      event = { key: name, code: letter ? `Key${upper}` : '', keyCode: upper.charCodeAt(0), text: name,
        modifiers: letter && name === upper ? 8 : 0 };
    }
    const common = { key: event.key, code: event.code, windowsVirtualKeyCode: event.keyCode,
      nativeVirtualKeyCode: event.keyCode, modifiers: event.modifiers || 0 };
    await this.send('Input.dispatchKeyEvent',
      { type: event.text ? 'keyDown' : 'rawKeyDown', text: event.text, unmodifiedText: event.text, ...common });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
  }

  // The renderer's main-thread task time so far, in seconds.
  async taskSeconds() {
    const { metrics } = await this.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value;
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}
