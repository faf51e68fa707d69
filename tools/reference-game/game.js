"use strict";
// The reference game: a slots game drawn pixel for pixel from the project's template
// bitmaps at the offsets in game-data.js, with the rules of the tests' scripted game.
// It keeps its own truth (spins, tokens, best win, the state an observer should read)
// in document.title and window.zelboTruth.

(function () {
  const D = GameData;
  const Bitmaps = "../../res/bitmaps/";
  const White = [255, 255, 255];
  const Black = [0, 0, 0];

  // ---- Parameters --------------------------------------------------------------------

  const params = new URLSearchParams(window.location.search);

  function IntParam(name, fallback, min, max) {
    const text = params.get(name);
    if (text === null || !/^-?\d+$/.test(text)) return fallback;
    const value = Number(text);
    return value >= min && value <= max ? value : fallback;
  }

  function SpinRange() {
    const match = /^(\d+)-(\d+)$/.exec(params.get("spinms") || "");
    if (!match) return [2000, 3000];
    const low = Number(match[1]), high = Number(match[2]);
    return low > 0 && low <= high ? [low, high] : [2000, 3000];
  }

  // The default origin keeps the whole game inside a 1280 x 800 browser window and out
  // of its left third, where the assistant does not count spins.
  const origin = {x: IntParam("x", 700, 0, 100000), y: IntParam("y", 250, 0, 100000)};
  const seed = IntParam("seed", 1, 0, 4294967295);
  const [spinMin, spinMax] = SpinRange();
  const BannerMs = 2000, AmountMs = 2000;
  const Button5Percent = 10, BonusPercent = 15;
  const demo = params.get("demo");
  const DemoPhases = {start: "start", waiting: "waiting", spinning: "spinning", banner: "banner",
                      amount: "amount", button5: "waiting"};

  // ---- Random numbers ----------------------------------------------------------------

  // A small seeded generator (mulberry32) giving 32-bit unsigned integers.
  function Generator(start) {
    let s = start >>> 0;
    return function () {
      s = (s + 0x6d2b79f5) >>> 0;
      let t = s;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return (t ^ (t >>> 14)) >>> 0;
    };
  }
  const random = Generator(seed);
  // The reels' looks come from their own stream, so they never change the outcomes.
  const looks = Generator(seed ^ 0x5bd1e995);

  // ---- Bitmaps -----------------------------------------------------------------------

  function DecodeBmp(buffer) {
    const v = new DataView(buffer);
    if (buffer.byteLength < 54 || v.getUint16(0, true) !== 0x4d42) throw new Error("not a BMP file");
    const offset = v.getUint32(10, true), width = v.getInt32(18, true), rawHeight = v.getInt32(22, true);
    if (v.getUint16(28, true) !== 24 || v.getUint32(30, true) !== 0) throw new Error("not a plain 24-bit BMP");
    const height = Math.abs(rawHeight), stride = Math.floor((width * 3 + 3) / 4) * 4;
    if (width <= 0 || height === 0 || offset + stride * height > buffer.byteLength) throw new Error("truncated BMP");
    const bytes = new Uint8Array(buffer), rgb = new Uint8Array(width * height * 3);
    for (let y = 0; y < height; ++y) {
      // Rows are stored bottom-up unless the height is negative.
      let from = offset + (rawHeight > 0 ? height - 1 - y : y) * stride, to = y * width * 3;
      for (let x = 0; x < width; ++x, from += 3, to += 3) {
        rgb[to] = bytes[from + 2];
        rgb[to + 1] = bytes[from + 1];
        rgb[to + 2] = bytes[from];
      }
    }
    return {width, height, rgb};
  }

  // XMLHttpRequest rather than fetch, so that file:// pages load too where the browser
  // allows it (status 0 there).
  function LoadBitmap(number) {
    const url = Bitmaps + number + ".bmp";
    return new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open("GET", url);
      request.responseType = "arraybuffer";
      request.onload = () => {
        const ok = request.status === 200 || (request.status === 0 && request.response && request.response.byteLength);
        if (!ok) return reject(new Error(url + ": status " + request.status));
        try { resolve(DecodeBmp(request.response)); } catch (e) { reject(new Error(url + ": " + e.message)); }
      };
      request.onerror = () => reject(new Error(url + ": cannot load"));
      request.send();
    });
  }

  const templates = {};

  // ---- Frame buffer ------------------------------------------------------------------

  // Everything is drawn into one RGBA buffer and put on the canvas as it is: no
  // smoothing, no scaling, whole pixels only.
  class Frame {
    constructor(width, height) {
      this.width = width;
      this.height = height;
      this.image = new ImageData(width, height);
      this.data = this.image.data;
    }

    // Right and bottom included; clipped to the frame and to an optional clip box.
    Fill(left, top, right, bottom, colour, clip) {
      if (clip) {
        left = Math.max(left, clip[0]); top = Math.max(top, clip[1]);
        right = Math.min(right, clip[2]); bottom = Math.min(bottom, clip[3]);
      }
      left = Math.max(left, 0); top = Math.max(top, 0);
      right = Math.min(right, this.width - 1); bottom = Math.min(bottom, this.height - 1);
      for (let y = top; y <= bottom; ++y) {
        let i = (y * this.width + left) * 4;
        for (let x = left; x <= right; ++x, i += 4) {
          this.data[i] = colour[0];
          this.data[i + 1] = colour[1];
          this.data[i + 2] = colour[2];
          this.data[i + 3] = 255;
        }
      }
    }

    Blit(bitmap, left, top) {
      for (let y = 0; y < bitmap.height; ++y) {
        const py = top + y;
        if (py < 0 || py >= this.height) continue;
        for (let x = 0; x < bitmap.width; ++x) {
          const px = left + x;
          if (px < 0 || px >= this.width) continue;
          const from = (y * bitmap.width + x) * 3, to = (py * this.width + px) * 4;
          this.data[to] = bitmap.rgb[from];
          this.data[to + 1] = bitmap.rgb[from + 1];
          this.data[to + 2] = bitmap.rgb[from + 2];
          this.data[to + 3] = 255;
        }
      }
    }
  }

  // ---- Drawing rules shared with the test scenes --------------------------------------

  function At(area) {
    return [origin.x + area[0], origin.y + area[1], origin.x + area[2], origin.y + area[3]];
  }

  function Centre(area) {
    const r = At(area);
    return [Math.floor((r[0] + r[2]) / 2), Math.floor((r[1] + r[3]) / 2)];
  }

  function DrawCentred(frame, number, centre) {
    const t = templates[number];
    frame.Blit(t, centre[0] - Math.floor(t.width / 2), centre[1] - Math.floor(t.height / 2));
  }

  // White digit templates on a black strip, one column in, two columns apart.
  function DrawDigits(frame, area, value) {
    const strip = At(area);
    frame.Fill(strip[0], strip[1], strip[2], strip[3], Black);
    let x = strip[0] + 1;
    for (const c of String(value)) {
      const t = templates[D.digitTemplates[c]];
      frame.Blit(t, x, strip[1]);
      x += t.width + 2;
    }
  }

  // Letter-table glyphs: per row, runs from the left, background first.
  function DrawLetters(frame, left, top, text) {
    let x = left;
    for (const c of text) {
      let width = 0;
      D.glyphs[c].forEach((runs, row) => {
        let column = 0, ink = false;
        for (const run of runs) {
          if (ink) frame.Fill(x + column, top + row, x + column + run - 1, top + row, White);
          column += run;
          ink = !ink;
        }
        width = Math.max(width, column);
      });
      x += width;
    }
  }

  // ---- The page's own lettering and reels ---------------------------------------------

  // A 5-row pixel font for labels, never read by the assistant.
  const Font = {
    "A": [".###.", "#...#", "#####", "#...#", "#...#"], "B": ["####.", "#...#", "####.", "#...#", "####."],
    "C": [".####", "#....", "#....", "#....", ".####"], "D": ["####.", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "####.", "#....", "#####"], "F": ["#####", "#....", "####.", "#....", "#...."],
    "G": [".####", "#....", "#..##", "#...#", ".###."], "H": ["#...#", "#...#", "#####", "#...#", "#...#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "K": ["#...#", "#..#.", "###..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#####"], "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#"], "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "####.", "#....", "#...."], "R": ["####.", "#...#", "####.", "#..#.", "#...#"],
    "S": [".####", "#....", ".###.", "....#", "####."], "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", ".###."], "V": ["#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"], "X": ["#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#.."], ":": [".", "#", ".", "#", "."],
    "/": ["....#", "...#.", "..#..", ".#...", "#...."], "-": ["...", "...", "###", "...", "..."],
    " ": ["..", "..", "..", "..", ".."], "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"], "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"], "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"], "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."], "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
  };

  function DrawLabel(frame, left, top, text, colour, scale, clip) {
    let x = left;
    for (const c of text.toUpperCase()) {
      const glyph = Font[c] || Font[" "];
      glyph.forEach((row, y) => {
        for (let i = 0; i < row.length; ++i)
          if (row[i] === "#")
            frame.Fill(x + i * scale, top + y * scale, x + i * scale + scale - 1, top + y * scale + scale - 1, colour, clip);
      });
      x += (glyph[0].length + 1) * scale;
    }
    return x;
  }

  // Reel symbols, drawn four times their size. No orange or yellow, so that nothing
  // here can pass for an anchor stripe.
  const Symbols = [
    {colour: [205, 40, 40], rows: ["#####", "...#.", "..#..", ".#...", ".#..."]},
    {colour: [40, 80, 200], rows: ["#####", ".....", "#####", ".....", "#####"]},
    {colour: [140, 60, 170], rows: ["..#..", ".###.", "#####", ".###.", "..#.."]},
    {colour: [30, 150, 60], rows: [".###.", "#####", "#####", "#####", ".###."]},
  ];
  const Seven = 0, SymbolPitch = 28, SymbolScale = 4;
  // Three reel windows on the board, clear of every area the assistant reads.
  const ReelWindows = [[126, 100, 157, 155], [166, 100, 197, 155], [206, 100, 237, 155]];
  const reels = ReelWindows.map(() => {
    const strip = [];
    for (let i = 0; i < 12; ++i) strip.push(looks() % Symbols.length);
    return {strip, position: (looks() % 12) * SymbolPitch};
  });

  function DrawReels(frame) {
    for (let r = 0; r < reels.length; ++r) {
      const clip = At(ReelWindows[r]);
      frame.Fill(clip[0] - 2, clip[1] - 2, clip[2] + 2, clip[3] + 2, [70, 84, 108]);
      frame.Fill(clip[0], clip[1], clip[2], clip[3], [250, 246, 232]);
      const reel = reels[r], n = reel.strip.length;
      const middle = Math.floor((clip[1] + clip[3]) / 2) - 10;
      const first = Math.floor(reel.position / SymbolPitch) - 2;
      for (let k = first; k <= first + 4; ++k) {
        const symbol = Symbols[reel.strip[((k % n) + n) % n]];
        const top = middle + k * SymbolPitch - reel.position;
        symbol.rows.forEach((row, y) => {
          for (let x = 0; x < row.length; ++x)
            if (row[x] === "#")
              frame.Fill(clip[0] + 6 + x * SymbolScale, top + y * SymbolScale, clip[0] + 5 + (x + 1) * SymbolScale,
                         top + (y + 1) * SymbolScale - 1, symbol.colour, clip);
        });
      }
    }
  }

  // Brings each reel to rest with the given symbol in the middle.
  function StopReels(symbols) {
    reels.forEach((reel, r) => {
      const index = Math.round(reel.position / SymbolPitch);
      reel.strip[((index % reel.strip.length) + reel.strip.length) % reel.strip.length] = symbols[r];
      reel.position = index * SymbolPitch;
    });
  }

  function OutcomeSymbols(amount, big) {
    if (big) return [Seven, Seven, Seven];
    if (amount > 0) {
      const s = 1 + looks() % (Symbols.length - 1);
      return [s, s, s];
    }
    const symbols = [looks() % Symbols.length, looks() % Symbols.length, looks() % Symbols.length];
    if (symbols[0] === symbols[1] && symbols[1] === symbols[2]) symbols[2] = (symbols[2] + 1) % Symbols.length;
    return symbols;
  }

  // ---- The game ----------------------------------------------------------------------

  const game = {
    phase: params.get("start") === "0" ? "waiting" : "start",
    bet: IntParam("bet", 1, 1, 5),
    amount: 0,
    bonus: 0,
    button5: false,
    frozen: false,
    spins: 0,
    tokens: 0,
    best: 0,
  };
  const clicks = [];
  if (demo !== null && Object.prototype.hasOwnProperty.call(DemoPhases, demo)) {
    // A still picture of one moment, for screenshots: no clock runs, clicks change nothing.
    game.phase = DemoPhases[demo];
    game.frozen = true;
    game.button5 = demo === "button5";
    if (demo === "amount") {
      game.amount = IntParam("win", 25, 1, 999999);
      game.bonus = IntParam("bonus", 0, 0, 99999999);
    }
  }

  // What the page shows now, in the terms of the test scenes.
  function Look() {
    const p = game.phase, waiting = p === "waiting";
    return {
      anchor: p !== "start",
      spin: waiting,
      betOne: waiting,
      betMax: waiting,
      play: p === "start",
      button5: waiting && game.button5,
      betLevel: p === "start" ? null : game.bet,
      banner: p === "banner",
      winAmount: p === "amount" ? game.amount : null,
      text: p === "amount" && game.bonus > 0 ? String(game.bonus) : null,
    };
  }

  // The seven characters an observer reads from what is drawn.
  function StateOf(look) {
    const mark = (shown) => (shown ? "X" : ".");
    return mark(look.spin) + mark(look.betOne) + mark(look.betMax) +
           (look.betLevel === null ? "0" : String(look.betLevel)[0]) +
           mark(look.play) + mark(look.button5) + mark(look.anchor);
  }

  const truth = {spins: 0, tokens: 0, best: 0, state: "", clicks};
  window.zelboTruth = truth;

  function PublishTruth() {
    truth.spins = game.spins;
    truth.tokens = game.tokens;
    truth.best = game.best;
    truth.state = StateOf(Look());
    // Clicks come first, so that the truth an observer compares stays at the end.
    const stray = clicks.filter((c) => c.target === "none").length;
    const title = `Reference Game clicks=${clicks.length} stray=${stray} ` +
                  `spins=${truth.spins} tokens=${truth.tokens} best=${truth.best} state=${truth.state}`;
    if (document.title !== title) document.title = title;
  }

  let reelTimer = null;

  function StartSpin() {
    game.phase = "spinning";
    const duration = spinMin + random() % (spinMax - spinMin + 1);
    // Mostly nothing, often a little, now and then a lot.
    const roll = random() % 100;
    const big = roll >= 90;
    game.amount = roll < 55 ? 0 : roll < 90 ? game.bet * (1 + random() % 4) : 20 + random() % 3000;
    game.bonus = game.amount > 0 && random() % 100 < BonusPercent ? 50 + random() % 5000 : 0;
    const spinBet = game.bet, symbols = OutcomeSymbols(game.amount, big);
    reelTimer = setInterval(() => {
      reels.forEach((reel, r) => { reel.position += 9 + 2 * r; });
      Render();
    }, 50);
    setTimeout(() => {
      clearInterval(reelTimer);
      StopReels(symbols);
      EndSpin(spinBet);
    }, duration);
  }

  function EndSpin(spinBet) {
    const finish = () => {
      // The spin is complete once the buttons are back: only then can an observer count it.
      const win = game.amount + game.bonus;
      game.spins += 1;
      game.tokens += win - spinBet;
      game.best = Math.max(game.best, win);
      game.phase = "waiting";
      game.button5 = random() % 100 < Button5Percent;
      Update();
    };
    if (game.amount === 0) return finish();
    game.phase = "banner";
    Update();
    setTimeout(() => {
      game.phase = "amount";
      Update();
      setTimeout(finish, AmountMs);
    }, BannerMs);
  }

  function Inside(area, x, y) {
    const r = At(area);
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
  }

  // The button a click at this page point presses now, or "none".
  function Target(x, y) {
    const look = Look(), h = D.hitAreas;
    if (look.play && Inside(h.play, x, y)) return "play";
    if (look.button5 && Inside(h.button5, x, y)) return "button5";
    if (look.spin && Inside(h.spin, x, y)) return "spin";
    if (look.betOne && Inside(h.betOne, x, y)) return "betOne";
    if (look.betMax && Inside(h.betMax, x, y)) return "betMax";
    if (look.anchor && Inside(h.anchor, x, y)) return "anchor";
    return "none";
  }

  function Click(x, y) {
    const target = Target(x, y);
    clicks.push({x, y, target});
    if (game.frozen) return;
    switch (target) {
      case "play": game.phase = "waiting"; break;
      case "button5": game.button5 = false; break;
      case "spin": StartSpin(); break;
      case "betOne": game.bet = game.bet % 5 + 1; break;
      case "betMax": game.bet = 5; break;
      default: break;  // the anchor button does nothing
    }
    Update();
  }

  // ---- Rendering ---------------------------------------------------------------------

  // Around the game, with room for the fallback patch and the labels.
  const Cabinet = [-200, -80, 300, 258];

  const canvas = document.getElementById("game");
  // smooth=1: the browser smooths the canvas when it scales it (display scaling, page
  // zoom), as it does for a page that leaves image-rendering alone.
  if (params.get("smooth") === "1") canvas.classList.add("smooth");
  const context = canvas.getContext("2d", {alpha: false});
  context.imageSmoothingEnabled = false;
  let frame = null;
  let loadError = null;

  function FitCanvas() {
    const width = Math.max(1, window.innerWidth), height = Math.max(1, window.innerHeight);
    if (frame && frame.width === width && frame.height === height) return;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    frame = new Frame(width, height);
  }

  function ButtonFace(area, number, active) {
    const r = At(area);
    // A lit face in the mean colour of the button's marker, a dull one while it is unavailable.
    const t = templates[number], body = [0, 0, 0], pixels = t.width * t.height;
    for (let i = 0; i < t.rgb.length; ++i) body[i % 3] += t.rgb[i];
    const face = active ? body.map((c) => Math.round(c / pixels)) : [58, 64, 74];
    const edge = active ? face.map((c) => Math.min(255, c + 50)) : [84, 90, 100];
    frame.Fill(r[0], r[1], r[2], r[3], edge);
    frame.Fill(r[0] + 1, r[1] + 1, r[2] - 1, r[3] - 1, face);
  }

  function Render() {
    FitCanvas();
    frame.Fill(0, 0, frame.width - 1, frame.height - 1, D.colours.page);
    if (loadError) {
      DrawLabel(frame, 20, 20, "CANNOT LOAD THE TEMPLATE BITMAPS", [160, 30, 30], 2);
      DrawLabel(frame, 20, 40, "SERVE THE REPOSITORY OVER HTTP", [60, 64, 67], 2);
      context.putImageData(frame.image, 0, 0);
      return;
    }
    const look = Look(), o = origin, T = D.templates;
    const light = [200, 212, 232], dim = [110, 124, 150];

    // The cabinet is the page's own frame around the game, under everything read.
    const cabinet = At(Cabinet);
    frame.Fill(cabinet[0] - 2, cabinet[1] - 2, cabinet[2] + 2, cabinet[3] + 2, [96, 104, 120]);
    frame.Fill(cabinet[0], cabinet[1], cabinet[2], cabinet[3], [46, 52, 64]);
    DrawLabel(frame, o.x + Cabinet[0] + 4, o.y + Cabinet[3] + 8,
              `SPINS ${game.spins}   TOKENS ${game.tokens}   BEST ${game.best}`, [96, 104, 120], 2);
    if (look.play) DrawLabel(frame, o.x - 60, o.y + 10, "PRESS PLAY", light, 2);

    // A decoration of the game that doubles as an anchor while the stripe is not shown.
    DrawCentred(frame, T.patch, [o.x - D.patchToOrigin[0], o.y - D.patchToOrigin[1]]);
    const board = At(D.board);
    frame.Fill(board[0], board[1], board[2], board[3], D.colours.board);

    if (look.anchor) {
      const f = At(D.anchorFrame), face = At(D.anchorFace);
      frame.Fill(f[0], f[1], f[2], f[3], D.colours.orange);
      frame.Fill(face[0], face[1], face[2], face[3], D.colours.darkFace);
      DrawCentred(frame, T.stripe, [o.x, o.y]);
      DrawLabel(frame, o.x + 44, o.y - 2, "REFERENCE GAME", [150, 150, 150], 1);
    }
    if (look.text !== null) DrawCentred(frame, T.corner, [o.x - D.cornerToOrigin[0], o.y - D.cornerToOrigin[1]]);

    DrawReels(frame);

    ButtonFace(D.hitAreas.spin, T.spin, look.spin);
    DrawLabel(frame, o.x + D.hitAreas.spin[2] + 5, o.y + 83, "SPIN", look.spin ? light : dim, 2);
    ButtonFace(D.hitAreas.betOne, T.betOne, look.betOne);
    DrawLabel(frame, o.x + D.hitAreas.betOne[2] + 5, o.y + 173, "BET ONE", look.betOne ? light : dim, 2);
    ButtonFace(D.hitAreas.betMax, T.betMax, look.betMax);
    DrawLabel(frame, o.x + D.hitAreas.betMax[2] + 5, o.y + 213, "BET MAX", look.betMax ? light : dim, 2);
    ButtonFace(D.hitAreas.play, T.play, look.play);
    if (look.play) DrawLabel(frame, o.x - 98, o.y + 135, "PLAY", light, 2);
    if (look.button5) {
      ButtonFace(D.hitAreas.button5, T.button5, true);
      DrawLabel(frame, o.x + D.hitAreas.button5[2] + 5, o.y + 167, "TAKE", light, 2);
    }
    DrawLabel(frame, o.x + D.areas.betStrip[0], o.y + D.areas.betStrip[1] - 12, "BET", dim, 2);
    DrawLabel(frame, o.x + D.areas.winStrip[0], o.y + D.areas.banner[1] - 12, "WIN", dim, 2);

    if (look.spin) DrawCentred(frame, T.spin, Centre(D.areas.spin));
    if (look.betOne) DrawCentred(frame, T.betOne, Centre(D.areas.betOne));
    if (look.betMax) DrawCentred(frame, T.betMax, Centre(D.areas.betMax));
    if (look.play) DrawCentred(frame, T.play, Centre(D.areas.play));
    if (look.button5) DrawCentred(frame, T.button5, Centre(D.areas.button5));

    if (look.betLevel !== null) DrawDigits(frame, D.areas.betStrip, look.betLevel);
    if (look.banner) {
      const area = At(D.areas.banner);
      frame.Blit(templates[T.banner], area[0] + D.bannerInset[0], area[1] + D.bannerInset[1]);
    } else if (look.winAmount !== null) {
      DrawDigits(frame, D.areas.winStrip, look.winAmount);
    }
    if (look.text !== null) {
      const area = At(D.areas.text);
      frame.Fill(area[0], area[1], area[2], area[3], Black);
      DrawLetters(frame, area[0] + D.textInset[0], area[1] + D.textInset[1], look.text);
    }
    context.putImageData(frame.image, 0, 0);
  }

  function Update() {
    Render();
    PublishTruth();
  }

  // ---- Input -------------------------------------------------------------------------

  function PagePoint(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
  }

  canvas.addEventListener("click", (event) => {
    if (loadError || Object.keys(templates).length === 0) return;
    const [x, y] = PagePoint(event);
    Click(x, y);
  });
  canvas.addEventListener("mousemove", (event) => {
    if (Object.keys(templates).length === 0) return;
    const [x, y] = PagePoint(event);
    canvas.style.cursor = Target(x, y) === "none" ? "default" : "pointer";
  });
  window.addEventListener("resize", () => { if (frame) Render(); });

  // ---- Start -------------------------------------------------------------------------

  const numbers = new Set([...Object.values(D.templates), ...Object.values(D.digitTemplates)]);
  Promise.all([...numbers].map((n) => LoadBitmap(n).then((b) => [n, b])))
    .then((loaded) => {
      for (const [n, b] of loaded) templates[n] = b;
      if (game.phase === "spinning" && game.frozen) reels.forEach((reel, r) => { reel.position += 11 + 5 * r; });
      Update();
    })
    .catch((error) => {
      loadError = error;
      Render();
      document.title = "Reference Game error: " + error.message;
    });
})();
