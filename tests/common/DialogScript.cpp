#include "DialogScript.h"

DialogScript::DialogScript()
{
    dialogHooks().runModal = [this](QDialog &d) {
        modalTitles << d.windowTitle();
        return onModal(d);
    };
    dialogHooks().runMessage = [this](QMessageBox &box) {
        messages << box.text();
        return answer;
    };
}

DialogScript::~DialogScript()
{
    dialogHooks() = {};
}
