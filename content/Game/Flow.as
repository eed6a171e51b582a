// The game's flow: the table of levels, the way from one level to the next through
// "OnLevelEnd", the level's name, hint and command count on screen, the camera on the
// board, the closing screen with the totals, the pause menu (Escape), restart
// (Backspace), level select, the offer to continue, the levels' demonstrations and the
// progress kept between runs. Every command entered is printed as one line, so the
// console is a log to follow while writing levels and scripts.
//
// The table is code, not state: an edit to it takes effect when the file is saved,
// while the globals below (where the player is, what was used) survive the reload.

// A colour with alpha: the script colour type takes three channels.
sf::Color Rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

class LevelInfo {
  string file;      // level file, from the working directory
  string title;     // what the interface calls it
  string hint;      // one or two lines under the title
  int par;          // commands of the shortest known solution
  int width;        // board size in cells, for the camera
  int height;
  float tile;       // world units per cell
  string solution;  // that solution, one token a beat ("." types nothing); the demo plays it
}

LevelInfo Row(const string&in file, const string&in title, int par, int width, int height,
              float tile, const string&in hint, const string&in solution) {
  LevelInfo info;
  info.file = file;
  info.title = title;
  info.par = par;
  info.width = width;
  info.height = height;
  info.tile = tile;
  info.hint = hint;
  info.solution = solution;
  return info;
}

// The levels in play order. Each solution is the one in levels/NAME.solution, which the
// tests play through the game; the par is its count of commands.
uint LevelCount() { return 14; }
LevelInfo Info(uint index) {
  switch (index) {
    case 0:
      return Row("Tutorial1.lvl", "Forward", 1, 11, 5, 32,
                 "Type 1 within a beat: the robot drives forward until a wall stops it.",
                 "1");
    case 1:
      return Row("Tutorial2.lvl", "Turning", 3, 11, 6, 32,
                 "Type 1 and 0 within one beat (10) to turn right, 0 and 1 (01) to turn left.\n"
                 "The robot keeps its speed while it turns.",
                 "1 . . . 10 . . 01");
    case 2:
      return Row("Tutorial3.lvl", "Stopping", 3, 12, 7, 32,
                 "0 stops. Driven for N beats and stopped, the robot has gone N cells.\n"
                 "00 creeps at half speed.",
                 "1 . . . 01 . 11");
    case 3:
      return Row("Tutorial4.lvl", "Reverse", 3, 10, 6, 32,
                 "11 backs up at half speed: two beats a cell. The way on is behind you.",
                 "1 . 11 . . . . . . 01");
    case 4:
      return Row("Zigzag.lvl", "Zigzag", 7, 15, 7, 32,
                 "Three goals, one at the bottom of a pocket. Turn on the move, back out.",
                 "1 . . 10 . . . . 11 . 01 1 . . . . . 01 . . 10");
    case 5:
      return Row("TheLock.lvl", "The lock", 6, 13, 9, 32,
                 "The door opens when you enter the lock's code on four beats in a row.\n"
                 "A wrong command or a silent beat starts the code again. Then find the goal.",
                 "10 01 01 10 1 .*6 10");
    case 6:
      return Row("OpenFloor.lvl", "Open floor", 4, 24, 16, 20,
                 "Small cells: a goal counts from the cells around it too.",
                 "1 .*17 10 .*10 10 .*17 10");
    case 7:
      return Row("Maze.lvl", "The maze", 13, 20, 15, 32,
                 "Four goals at the ends of dead ends. Can you match the par?",
                 "1 .*9 0 01 11 . . . 10 .*14 01 . . 10 . . . 10 . . 1 .*9 11 .*11 10 .*19 1 "
                 ".*5 01");
    case 8:
      return Row("Keys.lvl", "Keys", 4, 14, 5, 32,
                 "A door opens only for the robot carrying its key: drive onto the key first.\n"
                 "The robot stops at a wall; 11 takes it back the way it came.",
                 "1 .*4 10 . 10 .*6 11");
    case 9:
      return Row("Shutters.lvl", "Shutters", 2, 12, 5, 32,
                 "Every command you enter opens a shut shutter and shuts an open one.\n"
                 "A shutter counts once you drive onto it while it is open.",
                 "1 .*7 10");
    case 10:
      return Row("Switches.lvl", "Switches", 4, 13, 5, 32,
                 "Driving onto a switch flips it. Light all three at once.\n"
                 "You can turn while backing up.",
                 "1 .*11 11 .*9 01 .*3 1");
    case 11:
      return Row("Guard.lvl", "Guard", 2, 13, 8, 32,
                 "If the guard meets you, it takes your key back to its place.\n"
                 "Waiting costs no commands: let it pass.",
                 "1 .*20 11");
    case 12:
      return Row("Crossing.lvl", "Crossing", 5, 15, 6, 32,
                 "A key, a door and two switches: the one at the crossing flips on every visit.",
                 "1 .*5 01 .*3 11 .*7 1 . 10");
    case 13:
      return Row("NightWatch.lvl", "Night watch", 4, 11, 7, 32,
                 "Key, shutter and guard together. Count your commands, watch the guard.",
                 "1 .*7 10 .*12 11 .*7 01");
  }
  return Row("", "", 0, 0, 0, 32, "", "");
}

string NameOf(const string&in file) {
  int dot = file.findLast(".");
  return dot < 0 ? file : file.substr(0, dot);
}

// Kept across reloads.
uint current = 0;       // index of the level in play
int commands = 0;       // commands entered on it so far
bool recorded = false;  // its clear is in the saved data (from the moment its goals were reached)
array<int> used;        // commands of each finished level, in order
array<uint> usedLevels;  // which level each of those was: a run may start anywhere
bool finished = false;  // the closing screen is up
float screenWidth = 800;
float screenHeight = 600;
// Held for the whole game, so that the goals' sound is not unloaded and loaded again
// with every level.
Resources::SoundBuffer goalSound;

// Progress between runs: the levels cleared and the fewest commands each took. Only
// LoadProgress and SaveProgress know where it is kept.
array<int> best;      // per level: the fewest commands it was cleared with; -1: not yet
string progressNote;  // shown on screen when the kept progress could not be read

// Kept under "best." and the level's name, so that a change to the table's order keeps it.
string ProgressKey(uint index) { return "best." + NameOf(Info(index).file); }

void LoadProgress() {
  best.resize(LevelCount());
  for (uint i = 0; i < best.length(); i++) best[i] = int(Storage::GetInt(ProgressKey(i), -1));
  if (Storage::LostOnLoad())
    progressNote = "Your saved progress could not be read: starting afresh (the console says why).";
  if (!progressNote.isEmpty()) println(progressNote);
}

void SaveProgress(uint index) { Storage::SetInt(ProgressKey(index), best[index]); }

bool Cleared(uint index) { return index < best.length() && best[index] >= 0; }

void Record(uint index, int count) {
  if (index >= best.length()) return;
  if (Cleared(index) && count >= best[index]) return;
  best[index] = count;
  SaveProgress(index);
  progressNote = "";  // what was lost is behind the player now
}

// The first level not cleared yet; LevelCount() when all are.
uint FirstOpen() {
  for (uint i = 0; i < LevelCount(); i++)
    if (!Cleared(i)) return i;
  return LevelCount();
}

// The menus: at most one is up, and while it is the game stands still.
enum Menu { kNoMenu = 0, kPauseMenu, kSelectMenu, kContinueMenu }
int menu = kNoMenu;
int choice = 0;
// A demonstration: the level plays its own solution, one token a beat.
bool demo = false;
array<string> demoBeats;
uint demoNext = 0;
float lastBeat = 0;  // the beat's progress at the last update, to see it wrap

// The interface's bands, in pixels: the board is fitted between them. Constants, not
// variables, so that an edit is not undone by the values a reload restores.
enum Layout {
  kTopBand = 92,
  kBottomBand = 64,
  kRightColumn = 120,  // the beat ball and the history
  kMargin = 16
}

void Announce(uint index) {
  LevelInfo info = Info(index);
  println("level " + NameOf(info.file) + ": " + info.title + " (" + info.width + " x " +
          info.height + " cells of " + info.tile + ", par " + info.par + ")");
}

void Start(uint index) {
  current = index;
  commands = 0;
  recorded = false;
  demo = false;
  Announce(index);
  StartLevel(Info(index).file);
}

// The level in play from its start: commands count from zero.
void Restart() {
  if (finished || LevelWon()) return;  // a won level goes on to the next
  commands = 0;
  demo = false;
  println("level " + NameOf(Info(current).file) + " restarted");
  StartLevel(Info(current).file);
}

// The solution's beats, with ".*N" spelled out as N silent beats.
array<string> Beats(const string&in solution) {
  array<string> beats;
  array<string>@ tokens = solution.split(" ");
  for (uint i = 0; i < tokens.length(); i++) {
    const string token = tokens[i];
    if (token.isEmpty()) continue;
    if (token.length() > 2 && token.substr(0, 2) == ".*") {
      uint n = 0;
      for (uint k = 2; k < token.length(); k++) n = n * 10 + (token[k] - 48);
      for (uint k = 0; k < n; k++) beats.insertLast(".");
    } else {
      beats.insertLast(token);
    }
  }
  return beats;
}

// The level again, played by its own solution from the next beat on.
void Demonstrate() {
  Restart();
  if (LevelWon() || finished) return;
  demoBeats = Beats(Info(current).solution);
  demoNext = 0;
  demo = true;
  println("level " + NameOf(Info(current).file) + ": watching its solution: " +
          Info(current).solution);
}

array<string> MenuItems() {
  array<string> items;
  if (menu == kPauseMenu) {
    items.insertLast("Resume");
    items.insertLast("Restart level");
    items.insertLast("Level select");
    items.insertLast("Watch the solution");
    items.insertLast("Quit");
  } else if (menu == kContinueMenu) {
    items.insertLast("Continue from level " + (FirstOpen() + 1) + ": " + Info(FirstOpen()).title);
    items.insertLast("Level select");
    items.insertLast("Start from level 1");
  } else if (menu == kSelectMenu) {
    for (uint i = 0; i < LevelCount(); i++) items.insertLast(Info(i).title);
  }
  return items;
}

void OpenMenu(int which, int first = 0) {
  if (menu == kNoMenu) println("paused");
  menu = which;
  choice = first;
  PauseGame(true);
}

void CloseMenu() {
  if (menu != kNoMenu) println("resumed");
  menu = kNoMenu;
  PauseGame(false);
}

void Choose() {
  const int which = menu;
  const int picked = choice;
  CloseMenu();
  if (which == kPauseMenu) {
    if (picked == 1) Restart();
    if (picked == 2) OpenMenu(kSelectMenu, int(current));
    if (picked == 3) Demonstrate();
    if (picked == 4) QuitGame();
  } else if (which == kContinueMenu) {
    if (picked == 0) Start(FirstOpen());
    if (picked == 1) OpenMenu(kSelectMenu, int(FirstOpen() % LevelCount()));
  } else if (which == kSelectMenu) {
    finished = false;
    used.resize(0);
    usedLevels.resize(0);
    Start(uint(picked));
  }
}

int Sum(const array<int>@ values) {
  int total = 0;
  for (uint i = 0; i < values.length(); i++) total += values[i];
  return total;
}

// The pars of the levels finished in this run.
int TotalPar() {
  int total = 0;
  for (uint i = 0; i < usedLevels.length(); i++) total += Info(usedLevels[i]).par;
  return total;
}

void Finish() {
  finished = true;
  println("all " + used.length() + " levels done: " + Sum(used) + " commands, par " +
          TotalPar());
  println("type 1 to play again");
}

string Plural(int n, const string&in word) { return n + " " + word + (n == 1 ? "" : "s"); }

float Min(float a, float b) { return a < b ? a : b; }

class Flow {
  void Bind() {
    Hooks::Add("OnCommand", "OnCommand");
    Hooks::Add("OnLevelEnd", "OnLevelEnd");
    Hooks::Add("Text.Entered", "OnText");
    Hooks::Add("Keyboard.Key", "OnKey");
    Hooks::Add("Update", "OnUpdate");
    Hooks::Add("Draw", "OnDraw");
    Hooks::Add("DrawUI", "OnDrawUI");
  }

  void OnCommand(const string&in bits, const string&in name) {
    if (finished) return;
    commands++;
    println("command " + bits + " " + name + " (" + commands + " on " +
            NameOf(Info(current).file) + ")");
  }

  void OnLevelEnd() {
    if (finished) return;
    LevelInfo info = Info(current);
    if (demo) {
      // A demonstration clears nothing: the level starts again for the player.
      println("level " + NameOf(info.file) + " demonstrated: " + Plural(commands, "command"));
      Start(current);
      return;
    }
    used.insertLast(commands);
    usedLevels.insertLast(current);
    Record(current, commands);
    println("level " + NameOf(info.file) + " done: " + Plural(commands, "command") + ", par " +
            info.par);
    if (current + 1 < LevelCount()) {
      Start(current + 1);
    } else {
      Finish();
    }
  }

  // On the closing screen no level is loaded; the game state ignores typing then, so
  // the key comes here.
  void OnText(uint code) {
    if (!finished || menu != kNoMenu || code != 49) return;  // '1'
    finished = false;
    used.resize(0);
    usedLevels.resize(0);
    Start(0);
  }

  void OnKey(sf::Keyboard::Key key, bool pressed) {
    if (!pressed) return;
    if (menu == kNoMenu) {
      if (key == sf::Keyboard::Escape && demo) {
        Restart();  // the demonstration stops; the level is the player's again
        return;
      }
      if (key == sf::Keyboard::Escape) OpenMenu(finished ? kSelectMenu : kPauseMenu);
      if (key == sf::Keyboard::BackSpace) Restart();
      return;
    }
    const int count = int(MenuItems().length());
    if (key == sf::Keyboard::Up) choice = (choice + count - 1) % count;
    if (key == sf::Keyboard::Down) choice = (choice + 1) % count;
    if (key == sf::Keyboard::Return) Choose();
    if (key == sf::Keyboard::BackSpace && menu == kPauseMenu) {
      CloseMenu();
      Restart();
    }
    if (key == sf::Keyboard::Escape) CloseMenu();
  }

  // A demonstration types its next token just after each beat.
  void OnUpdate(const Timespan&in) {
    // The clear counts once the goals are reached: a window closed while the view spins
    // away keeps it.
    if (LevelWon() && !demo && !finished && !recorded) {
      recorded = true;
      Record(current, commands);
    }
    const float beat = BeatProgress();
    const bool wrapped = beat < lastBeat;
    lastBeat = beat;
    if (!demo || !wrapped || GamePaused() || LevelWon()) return;
    if (demoNext < demoBeats.length()) {
      const string token = demoBeats[demoNext++];
      if (token != ".") TypeKeys(token);
    }
  }

  // Fits the board between the interface's bands. Set after the game state has drawn,
  // the view is the one it starts from on the next frame.
  void OnDraw(sf::Renderer@ r) {
    if (finished) {
      // No level: look away from the empty level's robot and the fading tracks.
      r.Center = sf::Vec2(-100000, -100000);
      return;
    }
    const LevelInfo@ info = Shown();
    if (info.width <= 0 || info.height <= 0) return;
    const float boardWidth = info.width * info.tile;
    const float boardHeight = info.height * info.tile;
    const float roomWidth = screenWidth - kMargin - kRightColumn;
    const float roomHeight = screenHeight - kTopBand - kBottomBand;
    const float scale = Min(roomWidth / boardWidth, roomHeight / boardHeight);  // pixels a unit
    // Where the board's centre should be on screen, as an offset from the window's centre.
    const float dx = (kMargin + roomWidth / 2) - screenWidth / 2;
    const float dy = (kTopBand + roomHeight / 2) - screenHeight / 2;
    sf::Vec2 centre(boardWidth / 2 - dx / scale, boardHeight / 2 - dy / scale);
    r.View = sf::View(centre, sf::Vec2(screenWidth / scale, screenHeight / scale));
  }

  void OnDrawUI(sf::Renderer@ r) {
    screenWidth = r.Size.X;
    screenHeight = r.Size.Y;
    if (finished) {
      DrawClosing(r);
    } else {
      DrawLevel(r);
    }
    if (menu != kNoMenu) DrawMenu(r);
    if (!progressNote.isEmpty()) {
      sf::RectangleShape back(sf::Vec2(screenWidth - kRightColumn - kMargin, 24));
      back.Position = sf::Vec2(kMargin / 2, screenHeight - 90);
      back.FillColor = Rgba(60, 20, 16, 230);
      r.Draw(back);
      Label(r, progressNote, kMargin, screenHeight - 87, 15, sf::Color(255, 170, 140));
    }
  }
}

sf::Text MakeLabel(const string&in text, float x, float y, uint size, const sf::Color&in colour,
                   bool centred = false) {
  sf::Text t(text);
  t.CharacterSize = size;
  t.Color = colour;
  // Reading the bounds lays the glyphs out, once: the copies that keep the text and the
  // ones a draw gets take the layout with them.
  sf::Rect bounds = t.LocalBounds;
  if (centred) t.Origin = sf::Vec2(bounds.Left + bounds.Width / 2, 0);
  t.Position = sf::Vec2(x, y);
  return t;
}

void Label(sf::Renderer@ r, const string&in text, float x, float y, uint size,
           const sf::Color&in colour, bool centred = false) {
  r.Draw(MakeLabel(text, x, y, size, colour, centred));
}

// What a frame of play shows of the level, made when what it says changes rather than
// every frame. Not carried over a reload: the new code makes its own (see OnReload).
class LevelTexts {
  int level = -1;  // the level they were made for; -1: none yet
  int commands;
  int best;
  LevelInfo info;  // the table's row of that level
  sf::Text title;
  sf::Text counted;
  sf::Text hint;
  sf::Text demonstration;
}
LevelTexts shown;

// The table's row of the level in play.
const LevelInfo@ Shown() {
  if (shown.level != int(current)) Refresh(shown);
  return shown.info;
}

void Refresh(LevelTexts@ texts) {
  const bool fresh = texts.level != int(current);
  if (fresh) texts.info = Info(current);
  const LevelInfo@ info = texts.info;
  const int bestNow = Cleared(current) ? best[current] : -1;
  if (fresh || texts.commands != commands || texts.best != bestNow) {
    texts.level = int(current);
    texts.commands = commands;
    texts.best = bestNow;
    texts.title = MakeLabel("Level " + (current + 1) + " of " + LevelCount() + ": " + info.title,
                            kMargin, 6, 24, sf::Color::White);
    sf::Color count = commands <= info.par ? sf::Color(140, 220, 255) : sf::Color(255, 170, 120);
    string counted = Plural(commands, "command") + "   par " + info.par;
    if (bestNow >= 0) counted += "   best " + bestNow;
    texts.counted = MakeLabel(counted, 400, 12, 16, count);
    texts.hint = MakeLabel(info.hint, kMargin, 40, 15, sf::Color(255, 228, 150));
    texts.demonstration = MakeLabel("DEMONSTRATION: the level plays its solution (Esc stops it)",
                                    kMargin, 74, 15, sf::Color::White);
  }
}

void DrawLevel(sf::Renderer@ r) {
  Refresh(shown);
  if (shown.info.file.isEmpty()) return;
  r.Draw(shown.title);
  r.Draw(shown.counted);
  r.Draw(shown.hint);
  if (demo) {
    const float pulse = 0.5 + 0.5 * sin(Time::Total.Seconds * 4);
    shown.demonstration.Color = Rgba(120, 230, 255, uint8(140 + 115 * pulse));
    r.Draw(shown.demonstration);
  }
}

// What the menu that is up shows, made when it changes rather than every frame. Not
// carried over a reload: the new code makes its own (see OnReload).
class MenuTexts {
  int menu = kNoMenu;  // the menu they were made for; kNoMenu: none yet
  int choice;
  float width;
  float height;
  array<int> progress;  // the best counts they show
  array<sf::RectangleShape> shapes;
  array<sf::Text> texts;
  array<int> order;  // what to draw, in turn: i >= 0 is texts[i], i < 0 is shapes[-1 - i]

  bool Shows() const {
    return menu == ::menu && choice == ::choice && width == screenWidth &&
           height == screenHeight && progress == best;
  }
  void AddShape(const sf::RectangleShape&in shape) {
    order.insertLast(-1 - int(shapes.length()));
    shapes.insertLast(shape);
  }
  void AddLabel(const string&in text, float x, float y, uint size, const sf::Color&in colour,
                bool centred = false) {
    order.insertLast(int(texts.length()));
    texts.insertLast(MakeLabel(text, x, y, size, colour, centred));
  }
  void Draw(sf::Renderer@ r) {
    for (uint i = 0; i < order.length(); i++) {
      if (order[i] >= 0) {
        r.Draw(texts[order[i]]);
      } else {
        r.Draw(shapes[-1 - order[i]]);
      }
    }
  }
}
MenuTexts menuShown;

void DrawMenu(sf::Renderer@ r) {
  if (!menuShown.Shows()) {
    menuShown = MenuTexts();
    menuShown.menu = menu;
    menuShown.choice = choice;
    menuShown.width = screenWidth;
    menuShown.height = screenHeight;
    menuShown.progress = best;
    MakeMenu(menuShown);
  }
  menuShown.Draw(r);
}

void MakeMenu(MenuTexts@ m) {
  const float w = screenWidth;
  array<string> items = MenuItems();
  const bool select = menu == kSelectMenu;
  // The level list closes up as levels are added, to stay above the legend.
  const float rowHeight =
      select ? Min(34.0f, (screenHeight - 250) / float(items.length())) : 38.0f;
  const uint rowText = rowHeight < 30 ? 17 : 20;
  const float height = (select ? 134 : 110) + items.length() * rowHeight;
  sf::RectangleShape shade(sf::Vec2(w, screenHeight));
  shade.FillColor = Rgba(0, 0, 0, 150);
  m.AddShape(shade);
  sf::RectangleShape panel(sf::Vec2(600, height));
  panel.Origin = sf::Vec2(300, 0);
  panel.Position = sf::Vec2(w / 2, 40);
  panel.FillColor = Rgba(20, 26, 40, 240);
  panel.OutlineColor = sf::Color(120, 200, 255);
  panel.OutlineThickness = 2;
  m.AddShape(panel);
  string title = menu == kPauseMenu ? "Paused" : (select ? "Level select" : "Welcome back");
  m.AddLabel(title, w / 2, 52, 30, sf::Color(120, 200, 255), true);
  float y = 100;
  if (select) {
    sf::Color head(160, 170, 190);
    m.AddLabel("level", w / 2 - 260, y, 15, head);
    m.AddLabel("best", w / 2 + 120, y, 15, head, true);
    m.AddLabel("par", w / 2 + 200, y, 15, head, true);
    y += 24;
  }
  for (uint i = 0; i < items.length(); i++) {
    const bool on = int(i) == choice;
    if (on) {
      sf::RectangleShape bar(sf::Vec2(560, rowHeight - 6));
      bar.Origin = sf::Vec2(280, 0);
      bar.Position = sf::Vec2(w / 2, y - 3);
      bar.FillColor = Rgba(120, 200, 255, 70);
      m.AddShape(bar);
    }
    sf::Color colour = on ? sf::Color::White : sf::Color(200, 205, 215);
    if (select) {
      const bool cleared = Cleared(i);
      if (cleared) colour = on ? sf::Color(190, 255, 190) : sf::Color(130, 230, 140);
      m.AddLabel((i + 1) + ". " + items[i], w / 2 - 260, y, rowText, colour);
      m.AddLabel(cleared ? "" + best[i] : "-", w / 2 + 120, y, rowText, colour, true);
      m.AddLabel("" + Info(i).par, w / 2 + 200, y, rowText, colour, true);
      if (cleared) m.AddLabel("cleared", w / 2 + 250, y + 3, 15, colour);
    } else {
      m.AddLabel(items[i], w / 2, y, 22, colour, true);
    }
    y += rowHeight;
  }
  m.AddLabel("Up and Down choose, Enter picks, Esc " + (menu == kPauseMenu ? "resumes" : "closes"),
             w / 2, y + 8, 15, sf::Color(160, 170, 190), true);
}

void DrawClosing(sf::Renderer@ r) {
  const float w = screenWidth;
  sf::RectangleShape panel(sf::Vec2(560, 440));
  panel.Origin = sf::Vec2(280, 0);
  panel.Position = sf::Vec2(w / 2, 40);
  panel.FillColor = Rgba(20, 26, 40, 230);
  panel.OutlineColor = sf::Color(255, 220, 90);
  panel.OutlineThickness = 2;
  r.Draw(panel);
  Label(r, "All levels cleared!", w / 2, 56, 34, sf::Color(255, 220, 90), true);

  const float name = w / 2 - 240;
  const float usedColumn = w / 2 + 70;
  const float parColumn = w / 2 + 160;
  float y = 112;
  sf::Color head(160, 170, 190);
  Label(r, "level", name, y, 16, head);
  Label(r, "commands", usedColumn, y, 16, head, true);
  Label(r, "par", parColumn, y, 16, head, true);
  y += 28;
  // The rows close up as levels are added, so that the list stays above the way back in.
  const float row = used.length() > 9 ? 250.0f / used.length() : 26.0f;
  const uint size = row < 22 ? 15 : 18;
  for (uint i = 0; i < used.length(); i++) {
    const uint level = usedLevels[i];
    LevelInfo info = Info(level);
    sf::Color colour = used[i] <= info.par ? sf::Color(150, 240, 150) : sf::Color::White;
    Label(r, (level + 1) + ". " + info.title, name, y, size, colour);
    Label(r, "" + used[i], usedColumn, y, size, colour, true);
    Label(r, "" + info.par, parColumn, y, size, colour, true);
    y += row;
  }
  y += 8;
  Label(r, "total", name, y, 20, sf::Color::White);
  Label(r, "" + Sum(used), usedColumn, y, 20, sf::Color::White, true);
  Label(r, "" + TotalPar(), parColumn, y, 20, sf::Color::White, true);

  // A slow pulse draws the eye to the way back in.
  const float pulse = 0.5 + 0.5 * sin(Time::Total.Seconds * 3);
  Label(r, "Type 1 to play again, Esc for level select", w / 2, 424, 22,
        Rgba(255, 255, 255, uint8(120 + 135 * pulse)), true);
}

// The one flow object, with its hook bindings; a reload carries it over.
Flow@ flow;

void OnLoad() {
  goalSound = Resources::GetSoundBuffer("goal.wav");
  LoadProgress();
  @flow = Flow();
  flow.Bind();
  // The game state loads the first level itself, right after the game scripts.
  Announce(current);
  // Back for more: offer the first level not cleared yet.
  const uint open = FirstOpen();
  if (open == 0) return;
  if (open < LevelCount()) {
    println("continue from level " + (open + 1) + ": " + Info(open).title + "?");
    OpenMenu(kContinueMenu);
  } else {
    println("every level cleared: pick one");
    OpenMenu(kSelectMenu);
  }
}

void OnReload() {
  // A build in between that had no Flow class (renamed, say) could not keep the object:
  // make it again, or the game would stop hearing its hooks.
  if (flow is null) {
    @flow = Flow();
    flow.Bind();
  }
  if (best.length() != LevelCount()) LoadProgress();
  shown = LevelTexts();  // this build's table and texts
  menuShown = MenuTexts();
  // Kept from a build that did not note which levels the run finished: in order, then.
  if (usedLevels.length() != used.length()) {
    usedLevels.resize(0);
    for (uint i = 0; i < used.length(); i++) usedLevels.insertLast(i);
  }
  println("game/flow.as reloaded: level " + (current + 1) + ", " + Plural(commands, "command") +
          " so far");
}
