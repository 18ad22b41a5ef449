// A lighthouse beam sweeping over the harbour: a blended, rotating fan.
Effect.define({
    run: function (name) {
        var t = getSceneTimeFromStart();
        var fade = Math.min(1, t / 2);
        Draw.canvas(-16 / 9, 16 / 9, -1, 1);
        glTranslatef(-0.9, -0.2, 0);

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glPushMatrix();
        glRotatef(Math.sin(t * 0.9) * 60, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        glColor4f(1.0, 0.95, 0.7, 0.5 * fade);
        glVertex2f(0, 0);
        glColor4f(1.0, 0.95, 0.7, 0.0);
        glVertex2f(3.0, 0.35);
        glVertex2f(3.0, -0.35);
        glEnd();
        glPopMatrix();
        glDisable(GL_BLEND);

        glColor3f(0.05, 0.05, 0.08);
        glBegin(GL_QUADS);
        glVertex2f(-0.05, -0.8);
        glVertex2f(0.05, -0.8);
        glVertex2f(0.03, 0.0);
        glVertex2f(-0.03, 0.0);
        glEnd();
    }
});
