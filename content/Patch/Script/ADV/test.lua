-- The patched default story (the patch archive's copy wins over the first archive's): the same
-- lines with a timed wait first.
ADV_wait(0.5)
ADV_showFace(true)
ADV_say("旅の商人が、ふたつの洞窟の話をしてくれた。")
ADV_say("「試練の洞窟では、千の歩みで炎が来るそうだ。」")
ADV_say("「その前に、階段を二度くだるんだな。」")
