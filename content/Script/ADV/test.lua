-- The default story, told over the world map: a traveller's tale of the two caves, in three
-- lines, with a key wait and a timed wait.
ADV_showFace(true)
ADV_say("旅の商人が、ふたつの洞窟の話をしてくれた。")
ADV_say("「試練の洞窟では、千の歩みで炎が来るそうだ。」")
ADV_wait(1.0)
ADV_say("「その前に、階段を二度くだるんだな。」")
