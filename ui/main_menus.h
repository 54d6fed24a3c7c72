// The main window's menu bar: Edit (copy, paste), View (history, data, matrix calculator,
// linear system) and Help (the help windows, the keyboard map, About), each entry with
// its shortcut. The entries call the model or open the calculator's windows by name.
#pragma once

class QMenu;

namespace kvtf {

class MainWindow;
class TForm1;

struct MainMenus {
  QMenu* edit = nullptr;
  QMenu* view = nullptr;
  QMenu* help = nullptr;
};

MainMenus add_main_menus(MainWindow& window, TForm1& model);

}  // namespace kvtf
