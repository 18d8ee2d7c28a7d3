#pragma once

#include <QString>

#include <functional>
#include <memory>

// What a long operation tells its two-bar progress window. The window implements it; tests
// replace it. Outer is the step being worked on (a country, a stock), inner the step within
// it (a year, an index, a quote).
class IProgress
{
public:
    virtual ~IProgress() = default;

    virtual void setCaption(const QString &text) = 0;
    virtual void setOuterText(const QString &text) = 0;
    virtual void setOuterRange(int maximum) = 0;
    virtual void setOuterPosition(int position) = 0;
    virtual void stepOuter() = 0;
    virtual void setInnerText(const QString &text) = 0;
    virtual void setInnerRange(int maximum) = 0;
    virtual void setInnerPosition(int position) = 0;
    virtual void stepInner() = 0;
    // Shows the window; an operation shows it only when its Part says so.
    virtual void show() = 0;
    // Lets pending window messages run, so windows repaint and the hide button answers.
    virtual void keepAlive() = 0;
    // Offers the user a way to stop the operation; only operations that can stop halfway and
    // leave their data sound ask for it.
    virtual void allowCancel() {}
    // Whether the user asked the operation to stop; it stays so once asked.
    virtual bool cancelled() const { return false; }
};

// For operations run where nobody watches.
class NullProgress : public IProgress
{
public:
    void setCaption(const QString &) override {}
    void setOuterText(const QString &) override {}
    void setOuterRange(int) override {}
    void setOuterPosition(int) override {}
    void stepOuter() override {}
    void setInnerText(const QString &) override {}
    void setInnerRange(int) override {}
    void setInnerPosition(int) override {}
    void stepInner() override {}
    void show() override {}
    void keepAlive() override {}
};

// Makes the progress window of one operation; destroying it closes the window.
using ProgressFactory = std::function<std::unique_ptr<IProgress>()>;
