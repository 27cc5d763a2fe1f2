// The page stack: push and pop with results, the declarative form keyed by page,
// and the user's back action by key, mouse button and nested handlers.
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/PageStack.h"

namespace {

class NoAnimations : public ::testing::Test {
protected:
    void SetUp() override { PageStack::setAnimationsEnabled(false); }
};

std::vector<PageStack::PageSpec> specs(const QStringList& keys, int* built = nullptr) {
    std::vector<PageStack::PageSpec> out;
    for (const QString& k : keys)
        out.push_back({k, k, [k, built] {
                           if (built) ++*built;
                           return new QLabel(k);
                       }});
    return out;
}

using PageStackTest = NoAnimations;

TEST_F(PageStackTest, PushPopWithResult) {
    PageStack stack;
    stack.push(new QLabel("a"), "a");
    QVariant got;
    stack.push(new QLabel("b"), "b", [&](const QVariant& r) { got = r; });
    EXPECT_EQ(stack.keys(), (QStringList{"a", "b"}));
    EXPECT_TRUE(stack.pop(42));
    EXPECT_EQ(got.toInt(), 42);
    EXPECT_FALSE(stack.pop());  // the first page stays
    EXPECT_EQ(stack.count(), 1);
    stack.push(new QLabel("c"), "c");
    stack.replace(new QLabel("d"), "d");
    EXPECT_EQ(stack.keys(), (QStringList{"a", "d"}));
    stack.push(new QLabel("e"), "e");
    stack.popToFirst();
    EXPECT_EQ(stack.keys(), (QStringList{"a"}));
}

TEST_F(PageStackTest, SetPagesKeepsPagesWhoseKeysStay) {
    PageStack stack;
    int built = 0;
    stack.setPages(specs({"album", "album/square.normal"}, &built));
    EXPECT_EQ(built, 2);
    QWidget* home = stack.page(0);
    stack.setPages(specs({"album", "album/square.normal", "album/square.normal/hard"}, &built));
    EXPECT_EQ(built, 3);
    EXPECT_EQ(stack.page(0), home);
    stack.setPages(specs({"album", "album/irregular.xSudoku"}, &built));
    EXPECT_EQ(built, 4);
    EXPECT_EQ(stack.keys(), (QStringList{"album", "album/irregular.xSudoku"}));
    EXPECT_EQ(stack.page(0), home);
    // The same list again builds nothing.
    stack.setPages(specs({"album", "album/irregular.xSudoku"}, &built));
    EXPECT_EQ(built, 4);
    // A page that cannot be built ends the stack there.
    auto partial = specs({"album", "x", "y"}, &built);
    partial[1].build = [] { return nullptr; };
    stack.setPages(partial);
    EXPECT_EQ(stack.keys(), (QStringList{"album"}));
}

TEST_F(PageStackTest, BackByEscapeAltLeftAndMouseButton) {
    PageStack stack;
    stack.resize(300, 300);
    stack.show();
    stack.setPages(specs({"a", "b", "c", "d"}));
    QSignalSpy popped(&stack, &PageStack::pagePopped);
    QTest::keyClick(&stack, Qt::Key_Escape);
    QTest::keyClick(&stack, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(stack.keys(), (QStringList{"a", "b"}));
    QTest::mousePress(stack.top(), Qt::BackButton, {}, QPoint(10, 10));
    EXPECT_EQ(stack.keys(), (QStringList{"a"}));
    ASSERT_EQ(popped.count(), 3);
    EXPECT_EQ(popped[0][0].toString(), "d");
    EXPECT_EQ(popped[2][1].toString(), "b");  // the page's tag comes along
    // A plain Left arrow is no back action.
    stack.push(new QLabel("z"), "z");
    QTest::keyClick(&stack, Qt::Key_Left);
    EXPECT_EQ(stack.count(), 2);
}

class NestedPage : public QWidget, public BackHandler {
public:
    NestedPage() : inner(new PageStack(this)) {}
    bool handleBack() override { return inner->back(); }
    PageStack* inner;
};

TEST_F(PageStackTest, TopPageHandlesBackFirst) {
    PageStack root;
    auto* nested = new NestedPage;
    root.push(nested, "shell");
    root.push(new QLabel("settings"), "settings");
    nested->inner->setPages(specs({"album", "album/square.normal"}));
    EXPECT_TRUE(root.back());  // the settings page has no handler: popped
    EXPECT_EQ(root.count(), 1);
    EXPECT_TRUE(root.back());  // the nested stack pops its own page
    EXPECT_EQ(nested->inner->count(), 1);
    EXPECT_FALSE(root.back());  // nothing left to go back to
}

TEST(PageStackAnimated, TransitionsEndWithTheRightPageAndNoOverlay) {
    PageStack::setAnimationsEnabled(true);
    PageStack stack;
    stack.resize(200, 300);
    stack.show();
    stack.push(new QLabel("a"), "a");
    stack.push(new QLabel("b"), "b");
    const auto overlays = [&] {
        int n = 0;
        for (QWidget* w : stack.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !qobject_cast<QStackedWidget*>(w)) ++n;
        return n;
    };
    EXPECT_EQ(overlays(), 1);  // the transition is painted over the stack
    EXPECT_EQ(stack.key(stack.count() - 1), "b");
    // A pop during the running transition replaces it.
    EXPECT_TRUE(stack.pop());
    stack.resize(20, 10);  // a tiny window mid-transition
    QTest::qWait(400);
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(stack.keys(), QStringList{"a"});
    EXPECT_TRUE(qobject_cast<QLabel*>(stack.top())->isVisible());
    PageStack::setAnimationsEnabled(false);
}

}  // namespace
